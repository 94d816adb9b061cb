#!/usr/bin/env bash
# Builds libgcrypt for the Windows target from Debian's source package with only the
# algorithms the programs use: Blowfish (the order envelope), MD5 (HMAC-MD5 of
# CRAM-MD5) and SHA-256 (the single-file installer's payload check). Debian's mingw
# build carries every algorithm, about half of setup.exe. Stands on libgpg-error.sh.
# Installs a static library and its header below $DEPS_PREFIX; a stamp naming the
# source and the options makes a second run a no-op.
set -euo pipefail
here=$(dirname "$0")
. "$here/debsrc.sh"

options=(
    --host=i686-w64-mingw32 --enable-static --disable-shared --disable-doc
    --enable-ciphers=blowfish --enable-digests=md5,sha256 --enable-kdfs=s2k
    # The build needs one public-key algorithm; DSA is the smallest.
    --enable-pubkey-ciphers=dsa
    --disable-jent-support --disable-padlock-support --disable-aesni-support
    --disable-shaext-support --disable-pclmul-support --disable-sse41-support
    --disable-drng-support --disable-avx-support --disable-avx2-support
    --with-libgpg-error-prefix="$DEPS_PREFIX"
)
cflags="-Os -ffunction-sections -fno-asynchronous-unwind-tables"
# Code that the library's common parts name whatever is chosen (the Argon2 KDF names
# BLAKE2, the Poly1305 mode ChaCha20, the EC helpers and the S-expression layer the EC
# algorithms). The algorithm tables do not list them, so a program reaches none of it
# and the linker drops it; it is there only so that every name resolves: the PE linker
# resolves names before it drops unreached code.
unlisted=(chacha20 blake2 ecc ecc-curves ecc-misc ecc-ecdh ecc-ecdsa ecc-eddsa ecc-gost ecc-sm2)

src=$(debsrc_fetch libgcrypt20)
want="$(basename "$src") ${options[*]} $cflags ${unlisted[*]}"
if debsrc_built libgcrypt "$want" libgcrypt.a; then
    exit 0
fi

echo "building libgcrypt for the Windows target from $src"
build=$(mktemp -d "${TMPDIR:-/tmp}/libgcrypt-build.XXXXXX")
trap 'rm -rf "$build"' EXIT
cd "$build"
"$src/configure" --prefix="$DEPS_PREFIX" "${options[@]}" CFLAGS="$cflags" >configure.log 2>&1 ||
    { tail -n 40 configure.log >&2; exit 1; }
# Only the library: its test programs do not link without the algorithms left out.
jobs=$(nproc)
for dir in compat mpi cipher random; do
    make -j"$jobs" -C "$dir" >>make.log 2>&1 || { tail -n 40 make.log >&2; exit 1; }
done
make -j"$jobs" -C src libgcrypt.la >>make.log 2>&1 || { tail -n 40 make.log >&2; exit 1; }
objects=()
for name in "${unlisted[@]}"; do
    make -C cipher "$name.lo" >>make.log 2>&1 || { tail -n 40 make.log >&2; exit 1; }
    objects+=("cipher/$name.o")
done
i686-w64-mingw32-ar rs src/.libs/libgcrypt.a "${objects[@]}" 2>>make.log
mkdir -p "$DEPS_PREFIX"
make -C src install-libLTLIBRARIES install-nodist_includeHEADERS >>make.log 2>&1 ||
    { tail -n 40 make.log >&2; exit 1; }
rm -f "$DEPS_PREFIX/lib/libgcrypt.la"
debsrc_mark libgcrypt "$want"
