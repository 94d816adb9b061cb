#!/bin/bash
# Extraction speed and peak memory of the archive reader against unzip, bsdtar and 7z,
# all on the same archive (about 2,000 files, 100 MB) into a fresh folder each run.
# Usage: tests/bench/unzip_bench.sh   (BENCH_DIR names the Release tree, as tools/bench.sh)
set -euo pipefail
cd "$(dirname "$0")/../.."
BENCH_DIR=${BENCH_DIR:-build/bench}
if [ ! -f "$BENCH_DIR/build.ninja" ]; then
    cmake -S . -B "$BENCH_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DARVEX_SANITIZE=OFF \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
fi
cmake --build "$BENCH_DIR" --target unzip_extract
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
archive=$work/bench.zip
/usr/bin/python3 tests/bench/make_unzip_archive.py "$archive"
ours=$PWD/$BENCH_DIR/bin/unzip_extract
out=$work/out
declare -A cmds=(
    [ours]="$ours $archive $out"
    [unzip]="unzip -q -o $archive -d $out"
    [bsdtar]="bsdtar -xf $archive -C $out"
    [7z]="7z x -y -bd -bso0 -o$out $archive"
)
order=(ours unzip bsdtar 7z)
args=()
for n in "${order[@]}"; do
    args+=(-n "$n" "${cmds[$n]}")
done
# bsdtar needs the folder to exist; the others create it.
hyperfine --warmup 1 --runs "${RUNS:-10}" --prepare "rm -rf $out && mkdir -p $out" \
    --export-markdown "$work/times.md" "${args[@]}"
cat "$work/times.md"
echo
echo "| extractor | peak resident memory |"
echo "|---|---|"
for n in "${order[@]}"; do
    rm -rf "$out" && mkdir -p "$out"
    kb=$( { /usr/bin/time -v ${cmds[$n]} >/dev/null; } 2>&1 | sed -n 's/.*Maximum resident set size (kbytes): //p')
    echo "| $n | $kb KiB |"
done
# Our extraction must give the same tree as unzip's.
rm -rf "$out" "$work/ref" && mkdir -p "$out" "$work/ref"
$ours "$archive" "$out"
unzip -q "$archive" -d "$work/ref"
diff -r "$out" "$work/ref" >/dev/null && echo "same files as unzip"
