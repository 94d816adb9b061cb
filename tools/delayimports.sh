#!/usr/bin/env bash
# Builds import libraries that load their DLL only at the first call into it (the
# delay-load form of the toolchain's own import libraries), under the same names, so a
# program that puts OUTDIR first on its library path loads none of them at start.
# Objects of a library that are not imports (GUIDs) are kept as they are.
# Usage: delayimports.sh OUTDIR LIBRARY...   (e.g. user32 gdi32)
set -euo pipefail
out=${1:?output folder}
shift
cc=${CC_FOR_TARGET:-i686-w64-mingw32-gcc-posix}
prefix=i686-w64-mingw32-
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# dlltool puts a delay library's address and name tables into .idata, where this linker
# merges them with the ordinary imports and drops the addresses of the loading thunks
# (every first call then jumps to 0). As data they keep their relocations. Each table
# must start with its library's head object and end with its tail, whatever order the
# linker pulls the members in: sections named by library and role sort that way.
rename() {  # OBJECT LIBRARY ROLE
    local args=() n
    for n in 2 4 5 6 7; do args+=(--rename-section ".idata\$$n=.data\$didat_$2_$n$3"); done
    ${prefix}objcopy "${args[@]}" "$1"
}
for lib in "$@"; do
    src=$($cc -print-file-name="lib$lib.a")
    [ -f "$src" ] || { echo "delayimports: no lib$lib.a for the target" >&2; exit 1; }
    dll=$(${prefix}dlltool --identify "$src" | head -1)
    rm -rf "${work:?}"/*
    symbols=$(${prefix}nm "$src" 2>/dev/null)
    # Functions only: data cannot be reached through a loading thunk.
    {
        echo "LIBRARY \"$dll\""
        echo "EXPORTS"
        comm -12 <(sed -n 's/^.* I __imp__\(.*[^@]\)$/\1/p' <<<"$symbols" | sort -u) \
            <(sed -n 's/^.* T _\(.*[^@]\)$/\1/p' <<<"$symbols" | sort -u)
    } >"$work/$lib.def"
    mkdir "$work/o" "$work/d"
    # The library's file name names its symbols (__DLL_HANDLE_libuser32_a, ...).
    (cd "$work/d" && ${prefix}dlltool -k -d "../$lib.def" -D "$dll" -y "lib$lib.a")
    (cd "$work/o" && ${prefix}ar x "../d/lib$lib.a")
    for o in "$work"/o/*.o; do
        case "$o" in
        *h.o) rename "$o" "$lib" a ;;
        *t.o) rename "$o" "$lib" c ;;
        *) rename "$o" "$lib" b ;;
        esac
    done
    members=$(${prefix}ar t "$work/d/lib$lib.a")
    statics=$(${prefix}ar t "$src" | grep -v -E '(s[0-9]+|[ht])\.o$' || true)
    [ -z "$statics" ] || (cd "$work/o" && ${prefix}ar x "$src" $statics)
    # shellcheck disable=SC2086
    (cd "$work/o" && ${prefix}ar rcs "../lib$lib.a" $members $statics)
    mv "$work/lib$lib.a" "$out/lib$lib.a"
done
