#!/usr/bin/python3
"""Writes the archive reader's fixtures into OUT: a source tree (src/) and archives of it
made by real archivers, and damaged or hostile archives built from real ones.

Usage: unzip_fixtures.py OUT PACKAGER
Archives: infozip.zip, infozip-stored.zip, infozip-stream.zip (data descriptors),
python.zip, python-stream.zip, python-zip64.zip (Zip64 sizes, offsets and count),
bsdtar.zip, 7z.zip, packager.zip (the build's packager, tools/packager), zstd.zip (method 93, the zstd program's frames),
cp437.zip, backslash.zip, many.zip (70000 entries, Zip64 count), middle.zip (a damaged entry among 120 good ones),
hostile/*.zip; cp437-table.txt holds bytes 128..255 as code page 437 reads them. manifest.txt lists the source files (name TAB size TAB mtime).
"""
import os
import random
import shutil
import struct
import subprocess
import sys
import time
import zipfile
import zlib

# Even seconds, so DOS times hold them exactly.
STAMP = 1615000000


def write_tree(src):
    rng = random.Random(7)
    files = {
        'readme.txt': b'Hello, archive.\r\n' * 20,
        'empty.dat': b'',
        'random.bin': bytes(rng.getrandbits(8) for _ in range(300000)),
        'text/lorem.txt': b' '.join(rng.choice([b'lorem', b'ipsum', b'dolor', b'sit', b'amet'])
                                    for _ in range(250000)),
        'text/deeper/one.txt': b'1',
        'Gr\u00fc\u00dfe/\u00c4\u00f6.txt'.encode(): b'umlauts\n',
        '\u65e5\u672c.txt'.encode(): b'nihon\n',
    }
    for i, (name, data) in enumerate(sorted(files.items(), key=lambda kv: str(kv[0]))):
        path = os.path.join(src, name if isinstance(name, str) else name.decode())
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(data)
        os.utime(path, (STAMP + 2 * i, STAMP + 2 * i))
    os.makedirs(os.path.join(src, 'emptydir'), exist_ok=True)
    with open(os.path.join(os.path.dirname(src), 'manifest.txt'), 'w', encoding='utf-8') as m:
        for root, _, names in sorted(os.walk(src)):
            for n in sorted(names):
                p = os.path.join(root, n)
                st = os.stat(p)
                m.write('%s\t%d\t%d\n' % (os.path.relpath(p, src), st.st_size, int(st.st_mtime)))


def run(args, cwd):
    subprocess.run(args, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def python_zip(src, out, stream=False):
    names = []
    for root, dirs, files in os.walk(src):
        for d in dirs:
            names.append(os.path.relpath(os.path.join(root, d), src) + '/')
        for f in files:
            names.append(os.path.relpath(os.path.join(root, f), src))
    target = open(out, 'wb')
    if stream:
        # An unseekable output makes zipfile write data descriptors.
        class Unseekable:
            def __init__(self, f):
                self.f = f

            def write(self, b):
                return self.f.write(b)

            def flush(self):
                self.f.flush()
        target = Unseekable(target)
    with zipfile.ZipFile(target, 'w', zipfile.ZIP_DEFLATED) as z:
        for n in sorted(names):
            z.write(os.path.join(src, n), n)
    if stream:
        target.f.close()
    else:
        target.close()


def patch(data, offset, fmt, value):
    data[offset:offset + struct.calcsize(fmt)] = struct.pack(fmt, value)


def central(data):
    """Offsets of the central directory records of a plain (non-Zip64) archive."""
    end = data.rfind(b'PK\x05\x06')
    count, size, start = struct.unpack_from('<HII', data, end + 10)
    out, pos = [], start
    for _ in range(count):
        n, m, k = struct.unpack_from('<HHH', data, pos + 28)
        out.append(pos)
        pos += 46 + n + m + k
    return out, end


def stored_archive(entries, flags=0, host=0):
    """A minimal archive of stored entries with raw name bytes, as a DOS archiver writes."""
    local, cd = bytearray(), bytearray()
    for name, data in entries:
        crc = zlib.crc32(data)
        off = len(local)
        local += struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, flags, 0, 0x6000, 0x5263, crc, len(data), len(data),
                             len(name), 0) + name + data
        cd += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 20 | host << 8, 20, flags, 0, 0x6000, 0x5263, crc,
                          len(data), len(data), len(name), 0, 0, 0, 0, 0, off) + name
    return bytes(local + cd + struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, len(entries), len(entries), len(cd),
                                          len(local), 0))


def zstd(data, *options):
    return subprocess.run(['zstd', '-q', '-c'] + list(options) + ['-'], input=data, check=True,
                          stdout=subprocess.PIPE).stdout


def method_archive(entries):
    """An archive of (name, data, method, packed, unix time) entries with an extended
    timestamp field, as the packager lays them out."""
    local, cd = bytearray(), bytearray()
    for name, data, method, packed, when in entries:
        crc = zlib.crc32(data)
        t = time.gmtime(when)
        dostime = t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec // 2
        dosdate = (t.tm_year - 1980) << 9 | t.tm_mon << 5 | t.tm_mday
        extra = struct.pack('<HHBI', 0x5455, 5, 1, when)
        version = 63 if method == 93 else 20
        off = len(local)
        local += struct.pack('<IHHHHHIIIHH', 0x04034b50, version, 0x800, method, dostime, dosdate, crc, len(packed),
                             len(data), len(name), len(extra)) + name + extra + packed
        cd += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 20, version, 0x800, method, dostime, dosdate, crc,
                          len(packed), len(data), len(name), len(extra), 0, 0, 0, 0x20, off) + name + extra
    return bytes(local + cd + struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, len(entries), len(entries), len(cd),
                                          len(local), 0))


def zstd_archives(out, src):
    entries = []
    for root, _, names in sorted(os.walk(src)):
        for n in sorted(names):
            path = os.path.join(root, n)
            data = open(path, 'rb').read()
            rel = os.path.relpath(path, src).encode()
            when = int(os.stat(path).st_mtime)
            if not data:
                entries.append((rel, data, 0, data, when))
            elif rel == b'text/lorem.txt':
                # Two frames one after the other, as a streaming writer may leave them.
                half = len(data) // 2
                entries.append((rel, data, 93, zstd(data[:half], '-3') + zstd(data[half:], '-19'), when))
            else:
                entries.append((rel, data, 93, zstd(data, '-19'), when))
    entries.append((b'emptydir/', b'', 0, b'', STAMP))
    with open(os.path.join(out, 'zstd.zip'), 'wb') as f:
        f.write(method_archive(entries))
    h = os.path.join(out, 'hostile')
    text = b'zstd entry ' * 30000
    packed = zstd(text, '-19')
    garbled = bytearray(packed)
    garbled[len(garbled) // 2:len(garbled) // 2 + 16] = bytes(16)
    cases = {
        'zstd-garbled.zip': bytes(garbled),
        'zstd-cut.zip': packed[:-8],
        # From a pipe the size is unknown, so the frame asks for its whole 128 MiB window.
        'zstd-window.zip': zstd(text, '--zstd=wlog=27'),
        'zstd-trailing.zip': packed + b'not a frame',
    }
    # Entries in each other's way: one name three times (a slow big one first), a file
    # where a later entry needs a folder, a folder where a later entry puts a file.
    rng = random.Random(3)
    big = bytes(rng.getrandbits(8) for _ in range(2000000))
    clash = [(b'same.txt', big, 93, zstd(big, '-19'), STAMP), (b'same.txt', b'second', 0, b'second', STAMP + 2),
             (b'x', b'file x', 0, b'file x', STAMP), (b'x/y.txt', b'under x', 0, b'under x', STAMP),
             (b'z/w.txt', big, 93, zstd(big, '-19'), STAMP), (b'z', b'file z', 0, b'file z', STAMP),
             (b'same.txt', b'third', 0, b'third', STAMP + 4)]
    with open(os.path.join(h, 'clash.zip'), 'wb') as f:
        f.write(method_archive(clash))
    for name, data in cases.items():
        with open(os.path.join(h, name), 'wb') as f:
            f.write(method_archive([(b'ok.txt', b'fine', 0, b'fine', STAMP), (b'packed.txt', text, 93, data, STAMP)]))


def middle_archive(out):
    """120 small files with a damaged one as the 41st, so that many are in the air around it."""
    entries = []
    for i in range(120):
        data = (b'file %d\n' % i) * (50 + i)
        packed = zstd(data, '-3')
        if i == 40:
            packed = packed[:len(packed) // 2] + bytes(8) + packed[len(packed) // 2 + 8:]
        entries.append((b'd%d/f%03d.txt' % (i % 7, i), data, 93, packed, STAMP + 2 * i))
    with open(os.path.join(out, 'middle.zip'), 'wb') as f:
        f.write(method_archive(entries))


def hostile(out, src):
    h = os.path.join(out, 'hostile')
    os.makedirs(h)
    names = ['../evil.txt', '/abs.txt', 'C:/drive.txt', 'C:drive2.txt', '//server/share/unc.txt',
             '\\\\server\\share\\unc2.txt', 'a/../../up.txt', 'good/../../up2.txt', 'file.txt:stream', 'CON',
             'nul.txt', 'sub/LPT1', 'com1.log', 'x/. ./y.txt', '..\\back.txt', 'AUX .txt']
    for i, n in enumerate(names):
        with zipfile.ZipFile(os.path.join(h, 'name%02d.zip' % i), 'w') as z:
            z.writestr('ok.txt', b'fine')
            z.writestr(zipfile.ZipInfo(n, (2021, 3, 4, 5, 6, 8)), b'evil')

    base = bytearray(open(os.path.join(out, 'python.zip'), 'rb').read())
    recs, end = central(base)

    def entry(name):
        for r in recs:
            n = struct.unpack_from('<H', base, r + 28)[0]
            if base[r + 46:r + 46 + n] == name.encode():
                return r
        raise KeyError(name)

    def save(name, data):
        with open(os.path.join(h, name), 'wb') as f:
            f.write(bytes(data))

    r = entry('readme.txt')
    local = struct.unpack_from('<I', base, r + 42)[0]
    d = bytearray(base)
    crc = struct.unpack_from('<I', d, r + 16)[0] ^ 1
    patch(d, r + 16, '<I', crc)
    patch(d, local + 14, '<I', crc)
    save('badcrc.zip', d)

    # Deflated data with its bytes garbled in the middle.
    r = entry('text/lorem.txt')
    local = struct.unpack_from('<I', base, r + 42)[0]
    n, m = struct.unpack_from('<HH', base, local + 26)
    d = bytearray(base)
    start = local + 30 + n + m + 200
    d[start:start + 64] = bytes(64)
    save('garbled.zip', d)

    save('truncated.zip', base[:len(base) // 2])
    # Central directory intact, data of the last entry cut: its offsets point past the data.
    cdstart = struct.unpack_from('<I', base, end + 16)[0]
    d = bytearray(base[:cdstart - 10] + base[cdstart:])
    patch(d, end - 10 + 16, '<I', cdstart - 10)
    save('cutdata.zip', d)

    d = bytearray(base)
    r = entry('readme.txt')
    patch(d, r + 10, '<H', 12)
    save('method12.zip', d)
    with zipfile.ZipFile(os.path.join(h, 'bzip2.zip'), 'w', zipfile.ZIP_BZIP2) as z:
        z.writestr('packed.txt', b'bzip2 ' * 100)

    d = bytearray(base)
    r = entry('readme.txt')
    patch(d, r + 8, '<H', struct.unpack_from('<H', d, r + 8)[0] | 1)
    save('encflag.zip', d)
    run(['zip', '-q', '-P', 'secret', os.path.join(h, 'infozip-encrypted.zip'), 'readme.txt'], src)

    # Two entries that share one local header.
    d = bytearray(base)
    r1, r2 = entry('random.bin'), entry('readme.txt')
    patch(d, r2 + 42, '<I', struct.unpack_from('<I', d, r1 + 42)[0])
    save('overlap.zip', d)
    # The central directory claims to start inside itself and to be larger than the file.
    d = bytearray(base)
    patch(d, end + 12, '<I', len(d) * 4)
    save('cdsize.zip', d)
    d = bytearray(base)
    patch(d, end + 16, '<I', end + 4)
    save('cdloop.zip', d)
    # A Zip64 locator that points at itself.
    d = bytearray(base[:end]) + struct.pack('<IIQI', 0x07064b50, 0, end, 1) + base[end:]
    save('locatorloop.zip', d)

    # Huge claimed sizes: 4 GiB - 16 for a small deflated entry, and 2^63 through Zip64.
    d = bytearray(base)
    r = entry('readme.txt')
    patch(d, r + 24, '<I', 0xfffffff0)
    save('hugesize.zip', d)
    z64 = bytearray(open(os.path.join(out, 'python-zip64.zip'), 'rb').read())
    at = z64.find(b'PK\x01\x02')
    while not z64.startswith(b'random.bin', at + 46):
        n, m, k = struct.unpack_from('<HHH', z64, at + 28)
        at += 46 + n + m + k
    # The Zip64 field's first value is the uncompressed size.
    patch(z64, at + 46 + len(b'random.bin') + 4, '<Q', 1 << 63)
    save('hugezip64.zip', z64)
    save('empty.zip', b'')
    save('notzip.zip', b'This is not an archive at all, just some words.' * 3)


def main():
    out, packager = sys.argv[1], sys.argv[2]
    if os.path.exists(out):
        shutil.rmtree(out)
    src = os.path.join(out, 'src')
    os.makedirs(src)
    write_tree(src)
    run(['zip', '-q', '-r', os.path.join(out, 'infozip.zip'), '.'], src)
    run(['zip', '-q', '-r', '-0', os.path.join(out, 'infozip-stored.zip'), '.'], src)
    with open(os.path.join(out, 'infozip-stream.zip'), 'wb') as f:
        p = subprocess.Popen(['zip', '-q', '-r', '-', '.'], cwd=src, stdout=subprocess.PIPE)
        shutil.copyfileobj(p.stdout, f)
        p.wait()
    python_zip(src, os.path.join(out, 'python.zip'))
    python_zip(src, os.path.join(out, 'python-stream.zip'), stream=True)
    # Lower limits make zipfile write what it writes for archives past 4 GiB or 65535 entries.
    limits = zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT
    zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = 1000, 3
    python_zip(src, os.path.join(out, 'python-zip64.zip'))
    zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = limits
    run(['bsdtar', '--format', 'zip', '-cf', os.path.join(out, 'bsdtar.zip'), '.'], src)
    run(['7z', 'a', '-tzip', os.path.join(out, '7z.zip'), '.'], src)
    # The packager packs a product folder for a setup folder, whose setup.cfg it checks.
    setup = os.path.join(out, 'packager-setup')
    os.makedirs(setup)
    with open(os.path.join(setup, 'setup.cfg'), 'wb') as f:
        f.write(b'AppName=Fixtures\r\nAppVersion=1.0\r\n')
    run([packager, '--product', src, setup], out)
    os.replace(os.path.join(setup, 'setup.fil'), os.path.join(out, 'packager.zip'))
    shutil.rmtree(setup)
    with open(os.path.join(out, 'cp437.zip'), 'wb') as f:
        f.write(stored_archive([('Gr\u00fc\u00dfe.txt'.encode('cp437'), b'cp437\n'),
                                ('\u2552\u2550\u2555\u00bd.txt'.encode('cp437'), b'box\n')]))
    with zipfile.ZipFile(os.path.join(out, 'backslash.zip'), 'w') as z:
        z.writestr('dir\\sub\\file.txt', b'backslash')
    with zipfile.ZipFile(os.path.join(out, 'many.zip'), 'w') as z:
        for i in range(70000):
            z.writestr('d%d/f%05d' % (i % 10, i), b'')
    with open(os.path.join(out, 'cp437-table.txt'), 'w', encoding='utf-8') as f:
        f.write(bytes(range(128, 256)).decode('cp437'))
    hostile(out, src)
    zstd_archives(out, src)
    middle_archive(out)


if __name__ == '__main__':
    main()
