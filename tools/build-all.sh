# Sourced by build.sh and test.sh: configures and builds the native and the Windows tree.
# BUILD_DIR may name another tree (helpers and parallel work keep their own).
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}

build_all() {
    mkdir -p "$BUILD_DIR"
    if [ ! -f "$BUILD_DIR/native/build.ninja" ]; then
        cmake -S . -B "$BUILD_DIR/native" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
            -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
    fi
    if [ ! -f "$BUILD_DIR/win/build.ninja" ]; then
        cmake -S . -B "$BUILD_DIR/win" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-i686.cmake" >/dev/null
    fi
    cmake --build "$BUILD_DIR/native" -j "$JOBS"
    cmake --build "$BUILD_DIR/win" -j "$JOBS"
    # One ctest run over both trees, so the output ends with one summary line.
    printf 'subdirs("native" "win")\n' > "$BUILD_DIR/CTestTestfile.cmake"
}
