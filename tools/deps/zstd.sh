#!/usr/bin/env bash
# Builds libzstd for the Windows target from Debian's source package (Debian ships no
# mingw build of it): a static, single-threaded library without the legacy formats, each
# function in a section of its own so that setup.exe keeps only the decoder it reaches,
# built for size (-Os, the single-symbol Huffman and the short sequence decoder): the
# decoder is what setup.exe's budget of a megabyte allows.
# Installs libzstd.a and its headers below $DEPS_PREFIX; a stamp naming the source and
# the options makes a second run a no-op. The native build uses Debian's libzstd-dev.
set -euo pipefail
here=$(dirname "$0")
. "$here/debsrc.sh"

cc=i686-w64-mingw32-gcc-posix
cflags="-Os -ffunction-sections -fdata-sections -fno-asynchronous-unwind-tables -DHUF_FORCE_DECOMPRESS_X1 -DZSTD_FORCE_DECOMPRESS_SEQUENCES_SHORT"
options=(ZSTD_LEGACY_SUPPORT=0 ZSTD_NO_ASM=1 ZSTD_LIB_DEPRECATED=0 TARGET_SYSTEM=Windows_NT)

src=$(debsrc_fetch libzstd)
want="$(basename "$src") $cc ${options[*]} $cflags"
if debsrc_built zstd "$want" libzstd.a; then
    exit 0
fi

echo "building libzstd for the Windows target from $src"
build=$(mktemp -d "${TMPDIR:-/tmp}/zstd-build.XXXXXX")
trap 'rm -rf "$build"' EXIT
cp -r "$src/lib" "$build/lib"
make -C "$build/lib" -j"$(nproc)" libzstd.a-nomt CC="$cc" AR=i686-w64-mingw32-ar \
    CFLAGS="$cflags" "${options[@]}" >"$build/make.log" 2>&1 || { tail -n 40 "$build/make.log" >&2; exit 1; }
mkdir -p "$DEPS_PREFIX/lib" "$DEPS_PREFIX/include"
install -m 644 "$build/lib/libzstd.a" "$DEPS_PREFIX/lib/libzstd.a"
install -m 644 "$build/lib/zstd.h" "$build/lib/zstd_errors.h" "$build/lib/zdict.h" "$DEPS_PREFIX/include/"
debsrc_mark zstd "$want"
