#!/usr/bin/env bash
# Installs, from Debian's packages only, what the build and the tests need.
# Idempotent: it asks apt only for packages that are missing.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
    echo "setup-machine.sh must run as root" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive

if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    need_update=1
fi

packages=(
    build-essential cmake ninja-build pkg-config git dpkg-dev bzip2
    g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev
    libz-mingw-w64-dev
    zlib1g-dev libzstd-dev zstd libgcrypt20-dev libssl-dev
    googletest libbenchmark-dev
    clang-14 libclang-rt-14-dev
    wine wine32:i386 wine64
    xvfb x11-utils imagemagick fonts-liberation2 fonts-wine
    cups printer-driver-cups-pdf poppler-utils
    hyperfine python3 libcups2:i386 nsis osslsigncode
    zip unzip libarchive-tools p7zip-full curl python3-aiosmtpd python3-cryptography openssl
    locales
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    if [ -n "${need_update:-}" ] || [ ! -e /var/lib/apt/periodic/project-updated ] ; then
        apt-get update -q
        mkdir -p /var/lib/apt/periodic && touch /var/lib/apt/periodic/project-updated
    fi
    if ! apt-get install -y -q --no-install-recommends "${missing[@]}"; then
        apt-get update -q
        apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
fi

# Libraries for the Windows target that Debian does not ship as we need them, built from
# its source packages.
bash "$(dirname "$0")/deps/libgpg-error.sh"
bash "$(dirname "$0")/deps/libgcrypt.sh"
# libzstd, likewise.
bash "$(dirname "$0")/deps/zstd.sh"
