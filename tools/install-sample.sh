#!/usr/bin/env bash
# Installs the sample product (BIN/sample) under Wine as a user would, through every page
# of the wizard, and prints what landed: the files, the uninstall entry, the shortcuts
# with their targets. Needs the Wine session of tools/wine-env.sh.
# Usage: tools/install-sample.sh BIN_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/blackbox/lib.sh"
bb_init "$1"
. "$here/../tests/blackbox/install_lib.sh"

DEST='C:\Program Files\Arvex\Sample Editor'
inst_prepare mainjob ArvexSampleEditor "Sample Editor" ""
DESTU=$(inst_unix "$DEST")
rm -rf "$DESTU"

inst_start /LOGIT
inst_page "Welcome to"
inst_next
inst_click 241
inst_next
bb_drive settext --pid "$BB_WINPID" "${FRAME[@]}" --id 201 --text "$DEST" >/dev/null
inst_next
inst_state 10781 "enabled=1"
inst_next
inst_click 241
inst_state 241 "checked=1"
inst_next
inst_next
inst_state 2 "enabled=1"
inst_finish "Sample Editor has been installed successfully." "$MENU" mainjob

echo "setup's log (language library and mode):"
tr -d '\r' <"$SRC/logit.log" | grep -E 'language|LoadLanguage|Install:' | head -8 | sed 's/^/    /'
echo "files in $DEST:"
(cd "$DESTU" && find . -type f | sed 's|^\./||' | sort | while IFS= read -r f; do
    printf '    %-32s %8d bytes  %s\n' "$f" "$(stat -c %s "$f")" "$(date -u -r "$f" '+%Y-%m-%d %H:%M')"
done)
echo "uninstall entry $UNINSTALL_ROOT\\$KEY:"
inst_wine wine reg query "$UNINSTALL_ROOT\\$KEY" | iconv -f CP437 -t UTF-8 | sed -n 's/^    /    /p'
echo "shortcuts (as the registry lists them):"
REGKEY="$UNINSTALL_ROOT\\$KEY"
show() {
    local folder=$1 list=$2 name file
    while IFS= read -r name; do
        [ -n "$name" ] || continue
        for file in "$folder\\$name.lnk" "$folder\\$name.url"; do
            [ -e "$(inst_unix "$file")" ] || continue
            echo "    $file"
            inst_wine wine "$BB_BIN/linkprobe.exe" "$file" | sed -n 's/^\(target\|arguments\|workdir\|icon\|url\)=/        \1=/p'
        done
    done < <(printf '%s\n' "$list" | tr '|' '\n')
}
show "$(inst_reg "$REGKEY" UninstallStartmenu)" "$(inst_reg "$REGKEY" UninstallStartmenuFiles)"
show "$(inst_folder Desktop)" "$(inst_reg "$REGKEY" UninstallDesktopFiles)"
