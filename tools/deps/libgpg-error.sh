#!/usr/bin/env bash
# Builds libgpg-error, which libgcrypt stands on, for the Windows target from Debian's
# source package: each function in a section of its own and no unwind tables, so a
# program keeps only what it reaches (Debian's mingw build is whole objects). Installs a
# static library, its headers and gpgrt-config below $DEPS_PREFIX; a stamp naming the
# source and the options makes a second run a no-op.
set -euo pipefail
here=$(dirname "$0")
. "$here/debsrc.sh"

options=(
    --host=i686-w64-mingw32 --enable-static --disable-shared
    --disable-nls --disable-doc --disable-tests --disable-languages
    --enable-install-gpg-error-config
)
cflags="-Os -ffunction-sections -fno-asynchronous-unwind-tables"

src=$(debsrc_fetch libgpg-error)
want="$(basename "$src") ${options[*]} $cflags"
if debsrc_built libgpg-error "$want" libgpg-error.a; then
    exit 0
fi

echo "building libgpg-error for the Windows target from $src"
build=$(mktemp -d "${TMPDIR:-/tmp}/libgpg-error-build.XXXXXX")
trap 'rm -rf "$build"' EXIT
cd "$build"
"$src/configure" --prefix="$DEPS_PREFIX" "${options[@]}" CFLAGS="$cflags" >configure.log 2>&1 ||
    { tail -n 40 configure.log >&2; exit 1; }
make -j"$(nproc)" -C src >make.log 2>&1 || { tail -n 40 make.log >&2; exit 1; }
mkdir -p "$DEPS_PREFIX"
make -C src install >>make.log 2>&1 || { tail -n 40 make.log >&2; exit 1; }
rm -f "$DEPS_PREFIX/lib/libgpg-error.la"
# libgcrypt, built next, must see this build and not an older one.
rm -f "$DEPS_PREFIX/.stamp-libgcrypt"
debsrc_mark libgpg-error "$want"
