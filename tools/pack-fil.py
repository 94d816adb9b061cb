#!/usr/bin/python3
"""Packs a folder into a product archive ("setup.fil" or "custom.fil") for the installer.

Usage: pack-fil.py FOLDER ARCHIVE [--level N]

The archive depends only on the folder's files, names and modification times, never on
the machine, the time zone or the order the file system lists things in: names sorted,
"/" between folders (UTF-8 flag for names outside ASCII), deflate at level N (default
9), entries marked as made on DOS with plain file attributes, and each entry's time taken
from its file: the DOS time field in UTC and the exact time in an extended-timestamp
field, which the installer prefers. Empty folders are kept as folder entries.
"""
import argparse
import os
import struct
import sys
import time
import zipfile

DOS_EPOCH = 315532800  # 1980-01-01 UTC, the earliest DOS time


def entries(folder):
    found = []
    for root, dirs, files in os.walk(folder):
        rel = os.path.relpath(root, folder)
        if rel != '.' and not dirs and not files:
            found.append(rel.replace(os.sep, '/') + '/')
        for f in files:
            found.append(os.path.relpath(os.path.join(root, f), folder).replace(os.sep, '/'))
    return sorted(found, key=lambda n: n.encode('utf-8'))


def info(name, mtime):
    stamp = max(int(mtime), DOS_EPOCH)
    z = zipfile.ZipInfo(name, time.gmtime(stamp)[:6])
    z.create_system = 0
    z.external_attr = 0x10 if name.endswith('/') else 0x20
    # Extended timestamp: flags (modification time present), seconds since 1970 UTC.
    z.extra = struct.pack('<HHBI', 0x5455, 5, 1, int(mtime) & 0xffffffff)
    return z


def pack(folder, archive, level):
    names = entries(folder)
    if not names:
        raise SystemExit('pack-fil: %s holds no files' % folder)
    temp = archive + '.part'
    with zipfile.ZipFile(temp, 'w', zipfile.ZIP_DEFLATED, compresslevel=level) as z:
        for name in names:
            path = os.path.join(folder, *name.rstrip('/').split('/'))
            z_info = info(name, os.stat(path).st_mtime)
            if name.endswith('/'):
                z_info.compress_type = zipfile.ZIP_STORED
                z.writestr(z_info, b'')
                continue
            z_info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, 'rb') as src, z.open(z_info, 'w') as dst:
                while True:
                    block = src.read(1 << 20)
                    if not block:
                        break
                    dst.write(block)
    os.replace(temp, archive)
    return len(names)


def main():
    parser = argparse.ArgumentParser(description='Packs a folder into a product archive.')
    parser.add_argument('folder')
    parser.add_argument('archive')
    parser.add_argument('--level', type=int, default=9, choices=range(0, 10))
    args = parser.parse_args()
    if not os.path.isdir(args.folder):
        raise SystemExit('pack-fil: %s is not a folder' % args.folder)
    count = pack(args.folder, args.archive, args.level)
    print('%s: %d entries' % (args.archive, count))
    return 0


if __name__ == '__main__':
    sys.exit(main())
