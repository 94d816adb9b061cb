#!/usr/bin/env bash
# The test prefix keeps to itself: no folder of the profile leads outside the prefix, so a
# shortcut or a deletion of a test can never reach the Linux home.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bb_init "$1"
. "$(dirname "$0")/install_lib.sh"

prefix=$(realpath "$WINEPREFIX")
inside() {
    case "$(realpath -m "$1")/" in
    "$prefix"/*) return 0 ;;
    esac
    return 1
}

while IFS= read -r -d '' link; do
    inside "$link" || bb_fail "$link leads outside the prefix, to $(realpath -m "$link")"
done < <(find "$WINEPREFIX/drive_c" -type l -print0)

# The folders as programs find them, through the shell's registry.
SHELL_FOLDERS='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders'
for name in Desktop Personal "My Music" "My Pictures" "My Videos" Templates \
    "{374DE290-123F-4565-9164-39C4925E467B}"; do
    win=$(inst_folder "$name") || bb_fail "no shell folder \"$name\""
    unix=$(inst_unix "$win")
    [ -d "$unix" ] || bb_fail "shell folder \"$name\" ($win) is no folder"
    [ ! -L "$unix" ] || bb_fail "shell folder \"$name\" ($win) is a link"
    inside "$unix" || bb_fail "shell folder \"$name\" ($win) is outside the prefix: $(realpath -m "$unix")"
done
echo "PASS"
