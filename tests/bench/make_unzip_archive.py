#!/usr/bin/python3
"""Writes the archive of the extraction benchmark: about 2,000 files and 100 MB, sizes
from empty to a few MB, a third each random (incompressible), text-like and repetitive,
packed by Info-ZIP zip at its default level. The same bytes every run.

Usage: make_unzip_archive.py ARCHIVE
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

WORDS = [b'archive', b'setup', b'install', b'the', b'of', b'file', b'entry', b'window', b'data', b'\r\n']


def content(rng, kind, size):
    if kind == 0:
        return rng.randbytes(size)
    if kind == 1:
        out = bytearray()
        while len(out) < size:
            out += b' '.join(rng.choices(WORDS, k=64)) + b' '
        return bytes(out[:size])
    block = rng.randbytes(64)
    return (block * (size // 64 + 1))[:size]


def main():
    archive = os.path.abspath(sys.argv[1])
    rng = random.Random(2026)
    # Log-uniform sizes, scaled so the total is 100 MB.
    raw = [int(2 ** rng.uniform(0, 21)) for _ in range(2000)]
    scale = 100e6 / sum(raw)
    sizes = [int(s * scale) for s in raw]
    work = tempfile.mkdtemp()
    try:
        for i, size in enumerate(sizes):
            path = os.path.join(work, 'd%02d' % (i % 40), 'f%04d.%s' % (i, ('bin', 'txt', 'dat')[i % 3]))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'wb') as f:
                f.write(content(rng, i % 3, size))
        if os.path.exists(archive):
            os.remove(archive)
        subprocess.run(['zip', '-q', '-r', archive, '.'], cwd=work, check=True)
    finally:
        shutil.rmtree(work)
    print('%s: %d files, %d bytes, archive %d bytes' % (archive, len(sizes), sum(sizes), os.path.getsize(archive)))


if __name__ == '__main__':
    main()
