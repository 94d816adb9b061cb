#!/bin/bash
# Builds a plain (unsanitized) Release tree of the native code and runs the benchmarks.
# Usage: tools/bench.sh [benchmark arguments...]   the micro-benchmarks and the reader
#        tools/bench.sh install                     the quiet installation under Wine
#                                                   against NSIS (tests/bench/install_bench.sh)
#        tools/bench.sh extract                     native extraction against bsdtar, 7z, unzip
#                                                   (tests/bench/extract_bench.sh)
# (BENCH_DIR overrides the tree; RUNS, CORES, METHODS as the scripts say)
set -euo pipefail
cd "$(dirname "$0")/.."
BENCH_DIR=${BENCH_DIR:-build/bench}
export BENCH_DIR
if [ "${1:-}" = install ]; then
    exec bash tests/bench/install_bench.sh
fi
if [ "${1:-}" = extract ]; then
    exec bash tests/bench/extract_bench.sh
fi
if [ ! -f "$BENCH_DIR/build.ninja" ]; then
    cmake -S . -B "$BENCH_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DARVEX_SANITIZE=OFF \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
fi
cmake --build "$BENCH_DIR" --target bench_strings bench_config unzip_extract
for b in bench_strings bench_config; do
    "$BENCH_DIR/bin/$b" "$@"
done
bash tests/bench/unzip_bench.sh
