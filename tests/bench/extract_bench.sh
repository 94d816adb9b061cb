#!/bin/bash
# Native extraction of the benchmark payload (tests/bench/payload.py: about 2,300 real
# files, 165 MB) and of 70,000 tiny files: our reader (deflate and zstd archives made by
# the packager, on the usable cores and on one thread) against bsdtar, 7z and unzip on the
# deflate archive; interleaved rounds, on 2 cores and on all cores; peak memory, also of a
# 1 GiB entry. Every extraction is compared with the payload once before the timing.
# Usage: tests/bench/extract_bench.sh   (RUNS rounds, default 7; BENCH_DIR the Release tree)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
BENCH_DIR=${BENCH_DIR:-build/bench}
RUNS=${RUNS:-7}
if [ ! -f "$BENCH_DIR/build.ninja" ]; then
    cmake -S . -B "$BENCH_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DARVEX_SANITIZE=OFF \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
fi
cmake --build "$BENCH_DIR" --target unzip_extract packager >/dev/null
ours=$root/$BENCH_DIR/bin/unzip_extract
packager=$root/$BENCH_DIR/bin/packager
data=$root/$BENCH_DIR/extract-data
shared=$root/${BENCH_PAYLOAD:-build/bench-data}
mkdir -p "$data" "$shared"
/usr/bin/python3 tests/bench/payload.py "$shared/payload.list" "$data/payload"
/usr/bin/python3 tests/bench/payload.py --tiny 70000 "$data/tiny" >/dev/null

# pack NAME FOLDER METHOD: NAME.fil, made again only when its folder changed.
pack() {
    local out=$data/$1.fil stamp=$data/$1.stamp want
    want="$( (stat -c %Y "$2.staged" "$2.tiny" 2>/dev/null || true) | tr '\n' ' ') $3"
    if [ ! -f "$out" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$want" ]; then
        local setup=$data/setup-$1
        mkdir -p "$setup"
        printf 'AppName=Bench\r\nAppVersion=1\r\nInstallPath=Bench\r\n' >"$setup/setup.cfg"
        "$packager" --method "$3" --product "$2" "$setup" >/dev/null 2>&1
        mv "$setup/setup.fil" "$out"
        echo "$want" >"$stamp"
    fi
}
pack payload-deflate "$data/payload" deflate
pack payload-zstd "$data/payload" zstd
pack tiny-deflate "$data/tiny" deflate
pack tiny-zstd "$data/tiny" zstd

out=$data/out
check() {  # check COMMAND... : extracts into out and compares with the source folder
    local src=$1
    shift
    rm -rf "$out" && mkdir -p "$out"
    "$@" >/dev/null
    diff -r "$src" "$out" >/dev/null || { echo "$*: the files differ from $src" >&2; exit 1; }
}
contenders() {  # contenders SET PIN: the contenders as JSON
    local set=$1 pin=$2 prep="rm -rf '$out' && mkdir -p '$out'"
    /usr/bin/python3 - "$prep" <<PY
import json, sys
prep = sys.argv[1]
d, z = '$data/$set-deflate.fil', '$data/$set-zstd.fil'
runs = [('ours deflate', '$ours %s $out' % d), ('ours zstd', '$ours %s $out' % z),
        ('ours deflate, 1 thread', '$ours --threads 1 %s $out' % d), ('ours zstd, 1 thread', '$ours --threads 1 %s $out' % z),
        ('bsdtar', 'bsdtar -xf %s -C $out' % d), ('7z', '7z x -y -bd -bso0 -o$out %s' % d),
        ('unzip', 'unzip -q -o %s -d $out' % d)]
print(json.dumps([{'name': n, 'prepare': prep, 'run': '$pin ' + r} for n, r in runs]))
PY
}
for set in payload tiny; do
    check "$data/$set" "$ours" "$data/$set-zstd.fil" "$out"
    check "$data/$set" "$ours" "$data/$set-deflate.fil" "$out"
    check "$data/$set" "$ours" --threads 1 "$data/$set-zstd.fil" "$out"
done
echo "archives: $(for f in "$data"/*.fil; do printf '%s %s bytes; ' "$(basename "$f")" "$(stat -c %s "$f")"; done)"
for set in payload tiny; do
    for cores in 2 all; do
        pin=""
        [ "$cores" = all ] || pin="taskset -c 0-$((cores - 1))"
        contenders "$set" "$pin" >"$data/contenders.json"
        /usr/bin/python3 tests/bench/benchrun.py "$data/contenders.json" "$RUNS" "Extracting $set, $cores cores of $(nproc)"
    done
done

echo
echo "| peak resident memory | payload | 1 GiB entry |"
echo "|---|---|---|"
big=$data/big
if [ ! -f "$data/big-zstd.fil" ]; then
    rm -rf "$big" && mkdir -p "$big"
    /usr/bin/python3 -c "
import random, sys
r = random.Random(5); block = bytes(r.getrandbits(8) for _ in range(1 << 16))
with open(sys.argv[1], 'wb') as f:
    for i in range(1 << 14):
        f.write(block[i % 7:] + block[:i % 7])" "$big/one.bin"
    pack big-zstd "$big" zstd:3
    pack big-deflate "$big" deflate:1
    rm -rf "$big"
fi
peak() { rm -rf "$out" && mkdir -p "$out" && { /usr/bin/time -f %M "$@" >/dev/null; } 2>&1 | tail -1; }
for m in deflate zstd; do
    echo "| ours $m | $(peak "$ours" "$data/payload-$m.fil" "$out") KiB | $(peak "$ours" "$data/big-$m.fil" "$out") KiB |"
done
echo "| bsdtar | $(peak bsdtar -xf "$data/payload-deflate.fil" -C "$out") KiB | $(peak bsdtar -xf "$data/big-deflate.fil" -C "$out") KiB |"
rm -rf "$out"
