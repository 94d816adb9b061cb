#!/bin/bash
# The sample product installed through the installer's wizard, then removed the way the
# system's list of programs removes it: the registered "UninstallString" started as it
# stands. Afterwards nothing the installation listed is left but its protected files.
# Usage: uninstall_sample_test.sh BIN_DIR (setup.exe, sample/)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bb_init "$1"
. "$(dirname "$0")/install_lib.sh"

DEST='C:\bbtest\Sample Editor removed'
inst_prepare removed ArvexSampleUninstall "Sample Editor UN" " UN"
inst_cfg DesktopIcon 2
bb_on_exit inst_forget
DESTU=$(inst_unix "$DEST")
REGKEY="$UNINSTALL_ROOT\\$KEY"

inst_start /LANG:ENGL
inst_page "Welcome to Sample Editor"
inst_next
inst_page "Licence agreement"
inst_click 241
inst_next
inst_page "Destination folder"
bb_drive settext --pid "$BB_WINPID" "${FRAME[@]}" --id 201 --text "$DEST\\" >/dev/null
inst_next
inst_page "Installing"
inst_copied "All files have been copied. Click Next to continue."
inst_next
inst_page "Start menu and desktop"
inst_next
inst_page "More from the maker"
inst_next
inst_page "Setup complete"
inst_finish "Sample Editor has been installed successfully." "$MENU" sample

files=$(inst_reg "$REGKEY" UninstallFiles)
protect=$(inst_reg "$REGKEY" UninstallProtect || true)
menu=$(inst_reg "$REGKEY" UninstallStartmenu)
desktopfiles=$(inst_reg "$REGKEY" UninstallDesktopFiles)
desktop=$(inst_unix "$(inst_folder Desktop)")
[ -n "$files" ] && [ -n "$menu" ] && [ -n "$desktopfiles" ] || bb_fail "the installation registered no files or links"
echo "my notes" >"$DESTU/my notes.txt"

cmd=$(inst_reg "$REGKEY" UninstallString)
exe=$(sed -n 's/^"\([^"]*\)".*/\1/p' <<<"$cmd")
key=$(sed -n 's/^"[^"]*" -remove "\([^"]*\)"$/\1/p' <<<"$cmd")
bb_assert_eq "$KEY" "$key" "key in the uninstall command"
bb_start "$(inst_unix "$exe")" -remove "$key"
first=$BB_WINPID
bb_assert_contains "$(bb_drive msgbox --pid "$first" --answer yes)" "remove Sample Editor" "confirmation"
bb_expect_exit 0 60
CAPTION=(--class "#32770" --title "Sample Editor Uninstall")
bb_drive wait-window "${CAPTION[@]}" --timeout 30000 >/dev/null
pid=$(bb_try list-windows "${CAPTION[@]}" | sed -n 's/.* pid=\([0-9]*\) .*/\1/p' | head -1)
[ -n "$pid" ] && [ "$pid" != "$first" ] || bb_fail "the wizard does not run in a relaunched copy"
bb_screenshot sample-feedback
bb_drive click "${CAPTION[@]}" --id 10781 >/dev/null
bb_drive state "${CAPTION[@]}" --id 221 --expect "checked=1" click --id 10781 >/dev/null
bb_drive state "${CAPTION[@]}" --id 2 --expect "enabled=1" --timeout 30000 >/dev/null
bb_screenshot sample-done
bb_drive click "${CAPTION[@]}" --id 2 >/dev/null
bb_wait_process_gone "$pid" || bb_fail "the relaunched copy did not end"

IFS='|' read -r -a listed <<<"$files"
for f in "${listed[@]}"; do
    [ -n "$f" ] || continue
    name=${f##*[\\/]}
    path="$DESTU/${f//\\//}"
    if printf '|%s|' "$protect" | grep -qiF "|$name|"; then
        [ -e "$path" ] || bb_fail "protected file $f was removed"
    else
        [ ! -e "$path" ] || bb_fail "installed file $f is left"
    fi
done
[ -f "$DESTU/my notes.txt" ] || bb_fail "the user's own file was removed"
[ ! -e "$(inst_unix "$menu")" ] || bb_fail "the Start-menu folder is left"
IFS='|' read -r -a links <<<"$desktopfiles"
for l in "${links[@]}"; do
    [ ! -e "$desktop/$l.lnk" ] && [ ! -e "$desktop/$l.LNK" ] || bb_fail "desktop link $l is left"
done
inst_wine wine reg query "$REGKEY" >/dev/null && bb_fail "the uninstall registration is left"
bb_assert_no_processes
echo "uninstall_sample: passed"
