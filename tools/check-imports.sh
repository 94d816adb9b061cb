#!/usr/bin/env bash
# Fails when a shipped program or library imports a DLL that Windows itself does not
# have (zlib1.dll, libgcc, libstdc++, libwinpthread, ...): everything else is linked in.
# Usage: check-imports.sh FILE...
set -euo pipefail
allowed='^(advapi32|comctl32|comdlg32|crypt32|gdi32|kernel32|msvcrt|ole32|oleaut32|secur32|shell32|shlwapi|user32|uuid|version|winspool\.drv|ws2_32|wsock32|mpr|rpcrt4|bcrypt|ntdll)(\.dll)?$'
bad=0
for f in "$@"; do
    while read -r dll; do
        if ! grep -Eqi "$allowed" <<<"$dll"; then
            echo "$(basename "$f") imports $dll, which Windows does not provide"
            bad=1
        fi
    done < <(i686-w64-mingw32-objdump -p "$f" | sed -n 's/^\s*DLL Name: //p')
done
[ "$bad" = 0 ] && echo "imports: $# files need only Windows' own libraries"
exit "$bad"
