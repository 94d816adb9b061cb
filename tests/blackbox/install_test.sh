#!/bin/bash
# The sample product installed as a user would: every page of the wizard driven through
# guidriver and photographed; then the files (byte for byte, with their times), every
# value of the uninstall registration, each shortcut read back through the shell, and the
# registry's lists of them. Then the same version again over a protected and an
# ask-overwrite file, once answered No (German) and once Yes (French).
# Usage: install_test.sh BIN_DIR (setup.exe, linkprobe.exe, sample/)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bb_init "$1"
. "$(dirname "$0")/install_lib.sh"

DEST='C:\bbtest\Sample Editor main'
inst_prepare main ArvexSampleBB "Sample Editor BB" " BB"
inst_cfg DesktopIcon 2
bb_on_exit inst_forget
DESTU=$(inst_unix "$DEST")
REGKEY="$UNINSTALL_ROOT\\$KEY"

# --- A new installation, in English, into the current user's Start menu with the desktop link.
inst_start /LANG:ENGL
inst_page "Welcome to Sample Editor 2.5"
inst_state 221 "checked=1 enabled=1"
inst_state 222 "enabled=0"
inst_state 223 "enabled=0"
bb_screenshot english-1-welcome
inst_next
inst_page "Licence agreement"
inst_state 10781 "enabled=0"
inst_click 241
bb_screenshot english-2-licence
inst_next
inst_page "Destination folder"
bb_drive settext --pid "$BB_WINPID" "${FRAME[@]}" --id 201 --text "$DEST\\" >/dev/null
bb_screenshot english-3-destination
inst_next
inst_page "Installing"
inst_copied "All files have been copied. Click Next to continue."
inst_state 2 "enabled=1"
inst_state 10780 "enabled=0"
bb_screenshot english-4-copy
inst_next
inst_page "Start menu and desktop"
inst_state 221 "checked=1"
inst_state 223 "checked=0"
inst_state 241 "checked=1 visible=1"
bb_screenshot english-5-shortcuts
inst_next
inst_page "More from the maker"
bb_assert_eq "Plan your week with Harbour Planner" "$(bb_drive text --pid "$BB_WINPID" "${FRAME[@]}" --id 280 | tr -d '\r')" "teaser"
bb_assert_eq "https://www.arvex.example/harbour/" "$(bb_drive text --pid "$BB_WINPID" "${FRAME[@]}" --id 101 | tr -d '\r')" "address button"
bb_screenshot english-6-advert
inst_next
inst_page "Setup complete"
bb_assert_contains "$(bb_drive text --pid "$BB_WINPID" "${FRAME[@]}" --id 281 | tr -d '\r')" "Sample Editor is ready." "finish text"
bb_screenshot english-7-finish
inst_finish "Sample Editor has been installed successfully." "$MENU" english

# Files: both archives, the copied programs, the file deleted after extraction.
inst_check_tree "$SRC/setup.fil" "$DESTU" install.tmp
inst_check_tree "$SRC/custom.fil" "$DESTU"
[ -f "$DESTU/docs/Übersicht.txt" ] || bb_fail "the file with a non-ASCII name is missing"
[ ! -e "$DESTU/install.tmp" ] || bb_fail "install.tmp was not deleted after the wizard"
copied="setup.exe|setupenglish.dll|setupgerman.dll|setupfrench.dll|setuphungarian.dll"
size=0
for f in $(printf '%s' "$copied" | tr '|' ' '); do
    cmp -s "$SRC/$f" "$DESTU/$f" || bb_fail "$f was not copied into the destination"
    size=$((size + $(stat -c %s "$SRC/$f")))
done

# Every value of the uninstall registration.
entries="$(inst_entries "$SRC/setup.fil")|$(inst_entries "$SRC/custom.fil")|$copied"
size=$((size + $(unzip -Zt "$SRC/setup.fil" | sed 's/.* \([0-9]*\) bytes uncompressed.*/\1/') + $(unzip -Zt "$SRC/custom.fil" | sed 's/.* \([0-9]*\) bytes uncompressed.*/\1/')))
programs=$(inst_folder Programs)
desktop=$(inst_folder Desktop)
while IFS='=' read -r name value; do
    bb_assert_eq "$value" "$(inst_reg "$REGKEY" "$name")" "registry value $name"
done <<VALUES
DisplayName=$MENU
DisplayVersion=2.5
DisplayIcon=$DEST\\sample.exe
Publisher=Arvex
URLInfoAbout=https://www.arvex.example/
AppName=Sample Editor
Version=2.5
UninstallString="$DEST\\Setup.exe" -remove "$KEY"
QuietUninstallString="$DEST\\Setup.exe" -remove "$KEY" /QUIET
UninstallFiles=$entries
UninstallPath=$DEST
UninstallProtect=config\\settings.ini
InstallLocation=$DEST
EstimatedSize=$(printf '0x%x' $(((size + 1023) / 1024)))
NoModify=0x1
NoRepair=0x1
UninstallStartmenu=$programs\\$MENU
UninstallStartmenuFiles=Sample Editor BB|Read me BB|Sample Editor on the web BB|Uninstall Sample Editor
UninstallDesktopFiles=Quick note BB|Sample Editor BB
VALUES
inst_reg "$REGKEY" UninstallEmail >/dev/null && bb_fail "UninstallEmail registered without a mail server"

# The shortcuts, read back through the shell, match the lists.
menu="$programs\\$MENU"
menuu=$(inst_unix "$menu")
bb_assert_eq "Read me BB|Sample Editor BB|Sample Editor on the web BB|Uninstall Sample Editor" "$(inst_names "$menuu")" "Start-menu folder"
bb_assert_eq "$(sorted "$(inst_reg "$REGKEY" UninstallStartmenuFiles)")" "$(inst_names "$menuu")" "Start-menu list"
inst_link "$menu\\Sample Editor BB.lnk" "$DEST\\sample.exe" '/notes "My notes"' "$DEST" "$DEST\\sample.exe:0" "Sample Editor BB"
inst_link "$menu\\Read me BB.lnk" "$DEST\\readme.txt" "" "$DEST" ":0" "Read me BB"
inst_link "$menu\\Uninstall Sample Editor.lnk" "$DEST\\setup.exe" "-remove $KEY" "$DEST" "$DEST\\setup.exe:1" "Uninstall Sample Editor"
inst_url "$menu\\Sample Editor on the web BB.url" "https://www.arvex.example/sample-editor/"
inst_link "$desktop\\Quick note BB.lnk" "$DEST\\sample.exe" "/quick" "$DEST" ":0" "Quick note BB"
inst_link "$desktop\\Sample Editor BB.lnk" "$DEST\\sample.exe" '/notes "My notes"' "$DEST" ":0" "Sample Editor BB"
desktopu=$(inst_unix "$desktop")
for name in "Quick note BB" "Sample Editor BB"; do
    [ -f "$desktopu/$name.LNK" ] || bb_fail "desktop link $name missing"
done

# --- The same version again (a repair), in German: the user's own files meet the rules.
echo "edited settings" >"$DESTU/config/settings.ini"
echo "my own notes" >"$DESTU/data/notes.txt"
echo "damaged" >"$DESTU/docs/guide.txt"
rm "$DESTU/readme.txt"
repair() {
    local lang=$1 answer=$2 name=$3
    inst_start "/LANG:$lang"
    inst_state 222 "checked=1 enabled=1"
    inst_state 223 "enabled=0"
    bb_screenshot "$name-1-welcome"
    inst_next
    # The licence is skipped; the destination is the earlier one and fixed.
    inst_state 201 "enabled=0"
    bb_assert_eq "$DEST" "$(bb_drive text --pid "$BB_WINPID" "${FRAME[@]}" --id 201 | tr -d '\r')" "destination of the repair"
    bb_screenshot "$name-3-destination"
    inst_next
    bb_drive wait-window --pid "$BB_WINPID" --class '#32770' --title "$4" >/dev/null
    bb_screenshot "$name-4-question"
    bb_assert_contains "$(bb_drive msgbox --pid "$BB_WINPID" --answer "$answer" | tr -d '\r')" "your notes file" "overwrite question"
    inst_state 10781 "enabled=1"
    bb_screenshot "$name-4-copy"
    inst_next
    inst_state 223 "checked=1"
    inst_state 241 "checked=0"
    bb_screenshot "$name-5-shortcuts"
    inst_next
    bb_screenshot "$name-6-advert"
    inst_next
    inst_state 2 "enabled=1"
    bb_screenshot "$name-7-finish"
    inst_finish "$5" "" "$name"
}
repair GER no german "Datei ersetzen" "Sample Editor wurde erfolgreich installiert."
bb_assert_eq "edited settings" "$(cat "$DESTU/config/settings.ini")" "protected file after the repair"
bb_assert_eq "my own notes" "$(cat "$DESTU/data/notes.txt")" "ask-overwrite file answered No"
[ -f "$DESTU/readme.txt" ] || bb_fail "the repair did not bring readme.txt back"
inst_check_tree "$SRC/custom.fil" "$DESTU"
unzip -p "$SRC/setup.fil" docs/guide.txt | cmp -s - "$DESTU/docs/guide.txt" || bb_fail "the repair did not mend guide.txt"
# Without Start-menu entries the lists of the first installation stay.
bb_assert_eq "Quick note BB|Sample Editor BB" "$(inst_reg "$REGKEY" UninstallDesktopFiles)" "desktop list after the repair"

repair FRENCH yes french "Remplacer le fichier" "Sample Editor a été installé avec succès."
bb_assert_eq "edited settings" "$(cat "$DESTU/config/settings.ini")" "protected file after the second repair"
unzip -p "$SRC/setup.fil" data/notes.txt | cmp -s - "$DESTU/data/notes.txt" || bb_fail "ask-overwrite file answered Yes was not replaced"

bb_assert_no_processes
