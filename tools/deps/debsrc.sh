# Sourced by the set-up scripts that build a library for the Windows target from its
# Debian source package (Debian ships no mingw build of it).
#   debsrc_fetch NAME   unpacks the source package NAME once below $DEPS_SRC and prints
#                       the unpacked folder
# Builds install below $DEPS_PREFIX (i686-w64-mingw32 static libraries and headers),
# each library with a stamp file so that a machine where it is built skips it in a moment.
DEPS_PREFIX=${DEPS_PREFIX:-/opt/arvex-deps/i686-w64-mingw32}
DEPS_SRC=${DEPS_SRC:-/var/cache/arvex-deps/src}

debsrc_enable() {
    local list=/etc/apt/sources.list.d/arvex-deb-src.sources
    if [ ! -f "$list" ]; then
        cat >"$list" <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
        apt-get update -q >&2
    fi
}

debsrc_fetch() {
    local name=$1 dir
    mkdir -p "$DEPS_SRC/$name"
    dir=$(find "$DEPS_SRC/$name" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    if [ -z "$dir" ]; then
        debsrc_enable
        command -v dpkg-source >/dev/null || apt-get install -y -q --no-install-recommends dpkg-dev >&2
        (cd "$DEPS_SRC/$name" && apt-get source -q "$name" >&2)
        dir=$(find "$DEPS_SRC/$name" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    fi
    [ -n "$dir" ] || { echo "debsrc: no source of $name" >&2; return 1; }
    echo "$dir"
}

#   debsrc_built NAME WANT LIBRARY   status 0 when NAME was built as WANT says (the
#                                    source and the options) and LIBRARY is there
#   debsrc_mark NAME WANT            records that NAME is now built as WANT says
debsrc_built() {
    local stamp="$DEPS_PREFIX/.stamp-$1"
    [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$2" ] && [ -f "$DEPS_PREFIX/lib/$3" ]
}

debsrc_mark() {
    echo "$2" >"$DEPS_PREFIX/.stamp-$1"
}
