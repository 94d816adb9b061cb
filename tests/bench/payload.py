#!/usr/bin/python3
"""The benchmarks' product payload: about 2,300 real files and 165 MB taken from this
machine's /usr/lib and /usr/share (programs, libraries, texts, pictures), the same set on
every run. The choice is written once to a list and kept; the files are copied with their
times into a folder that is refreshed only when the list changes.

Usage: payload.py LISTFILE STAGEFOLDER          (prints the folder's file count and bytes)
       payload.py --tiny N STAGEFOLDER          (N files of 1 to 64 bytes, 100 a folder)
"""
import hashlib
import os
import shutil
import sys

COUNT = 2300
BYTES = 165_000_000
BIG = 256 * 1024          # files at least this big make up most of the bytes
BIG_SHARE = 0.85
LARGEST = 12 * 1024 * 1024
ROOTS = ['/usr/lib', '/usr/share']
SKIP = ('/usr/lib/debug', '/usr/lib/locale/locale-archive', '/usr/share/mime/')
REFUSED = set('<>:"|?*\\')
DEVICES = {'con', 'prn', 'aux', 'nul', 'conin$', 'conout$'} | \
    {p + str(d) for p in ('com', 'lpt') for d in range(10)}


def windows_safe(rel):
    # Names the installer (and Windows) take: no reserved characters, no device
    # names, no part ending in a dot or a blank.
    for part in rel.split('/'):
        if not part or part[-1] in '. ' or any(c in REFUSED or ord(c) < 32 for c in part):
            return False
        if part.split('.')[0].rstrip(' ').lower() in DEVICES:
            return False
    try:
        rel.encode('utf-8')
    except UnicodeEncodeError:
        return False
    return True


def candidates():
    seen = set()
    for root in ROOTS:
        for folder, dirs, files in os.walk(root):
            dirs.sort()
            if folder.startswith(SKIP):
                dirs[:] = []
                continue
            for name in sorted(files):
                path = os.path.join(folder, name)
                if path.startswith(SKIP) or os.path.islink(path):
                    continue
                try:
                    st = os.stat(path)
                except OSError:
                    continue
                if not (0 < st.st_size <= LARGEST) or not os.access(path, os.R_OK):
                    continue
                rel = path.lstrip('/')
                folded = rel.lower()
                if folded in seen or not windows_safe(rel):
                    continue
                seen.add(folded)
                yield rel, st.st_size


def choose():
    # A fixed pseudo-random order (by a hash of the path) spreads the choice over
    # many packages; big files first until they hold most of the bytes, then small ones.
    pool = sorted(candidates(), key=lambda c: hashlib.sha1(c[0].encode()).digest())
    big = [c for c in pool if c[1] >= BIG]
    small = [c for c in pool if c[1] < BIG]
    chosen, total = [], 0
    for rel, size in big:
        if total + size > BYTES * BIG_SHARE:
            continue
        chosen.append(rel)
        total += size
        if total > BYTES * BIG_SHARE - BIG:
            break
    left = COUNT - len(chosen)
    want = (BYTES - total) / max(left, 1)
    for rel, size in small:
        if len(chosen) >= COUNT:
            break
        if size > 3 * want and total + size > BYTES:
            continue
        chosen.append(rel)
        total += size
    chosen.sort()
    return chosen


def stage(listfile, folder):
    if not os.path.exists(listfile):
        os.makedirs(os.path.dirname(os.path.abspath(listfile)), exist_ok=True)
        with open(listfile + '.part', 'w') as f:
            f.write(''.join(rel + '\n' for rel in choose()))
        os.replace(listfile + '.part', listfile)
    with open(listfile) as f:
        chosen = [line.rstrip('\n') for line in f if line.strip()]
    stamp = folder + '.staged'
    fresh = os.path.isdir(folder) and os.path.exists(stamp) and open(stamp).read() == open(listfile).read()
    if not fresh:
        shutil.rmtree(folder, ignore_errors=True)
        for rel in chosen:
            target = os.path.join(folder, rel)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copy2('/' + rel, target)
            os.chmod(target, 0o644)
        shutil.copyfile(listfile, stamp)
    total = sum(os.path.getsize(os.path.join(folder, rel)) for rel in chosen)
    print('%d files, %d bytes' % (len(chosen), total))


def tiny(count, folder):
    stamp = folder + '.tiny'
    if os.path.exists(stamp) and open(stamp).read() == str(count):
        return
    shutil.rmtree(folder, ignore_errors=True)
    for i in range(count):
        path = os.path.join(folder, 'd%04d' % (i // 100), 'f%06d.txt' % i)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(b'%d\n' % (i * 7919) * (1 + i % 8))
        os.utime(path, (1700000000 + i, 1700000000 + i))
    with open(stamp, 'w') as f:
        f.write(str(count))
    print('%d files' % count)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == '--tiny':
        tiny(int(sys.argv[2]), sys.argv[3])
    elif len(sys.argv) == 3:
        stage(sys.argv[1], sys.argv[2])
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main()
