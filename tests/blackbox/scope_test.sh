#!/bin/bash
# For whom setup installs: a product for the current user only installed and removed
# quietly, with nothing written under HKLM or into Program Files; the refusals of
# InstallScope and Architecture with their exit codes; "choose" on the welcome page in
# four languages. (The 64-bit prefix is scope64_test.sh.)
# Usage: scope_test.sh BIN_DIR (setup.exe, sample/, linkprobe.exe)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bb_init "$1"
. "$(dirname "$0")/install_lib.sh"

inst_prepare scope ArvexSampleScope "Sample Editor SC" " SC"
USERKEY="HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$KEY"
MACHINEKEY="$UNINSTALL_ROOT\\$KEY"
LOCAL=$(inst_folder "Local AppData")
[ -n "$LOCAL" ] || bb_fail "the prefix has no Local AppData folder"
DEST="$LOCAL\\Programs\\Arvex\\Sample Editor"
DESTU=$(inst_unix "$DEST")
forget_user() {
    bb_reg_delete "$USERKEY"
    rm -rf "$DESTU"
}
bb_on_exit inst_forget
bb_on_exit forget_user
forget_user
LOGU="$BB_TMP/scope.log"
LOGW=$(bb_winpath "$LOGU")

quiet_run() {
    local expect=$1
    shift
    : >"$LOGU"
    bb_start "$SRC/setup.exe" "$@" "/LOGFILE:$LOGW"
    bb_expect_exit "$expect" 120
    cat "$LOGU" >>"$BB_ARTEFACTS/runs.log"
}
log_has() { grep -qF "$1" "$LOGU" || bb_fail "log lacks \"$1\": $(cat "$LOGU")"; }

# What lies under Program Files and in the machine's uninstall list, to compare after.
PROGRAMS=$(inst_unix "$(inst_reg 'HKLM\Software\Microsoft\Windows\CurrentVersion' ProgramFilesDir)")
machine_state() {
    find "$PROGRAMS" -printf '%P %T@\n' 2>/dev/null | sort
    bb_reg query "$UNINSTALL_ROOT" && sort "$BB_TMP/reg.out"
}
before=$(machine_state)

# --- For the current user only, quietly.
inst_cfg InstallScope user
quiet_run 0 /QUIET
log_has "installing for the current user"
[ -f "$DESTU/sample.exe" ] || bb_fail "sample.exe is not in the user's programs folder $DEST"
bb_reg_has_key "$USERKEY" || bb_fail "no registration under the current user"
bb_reg_has_key "$MACHINEKEY" && bb_fail "a per-user product was registered under HKLM"
uninstall=$(inst_reg "$USERKEY" UninstallString)
bb_assert_eq "\"$DEST\\Setup.exe\" -remove \"$KEY\" /SCOPE:USER" "$uninstall" "UninstallString"
quietcmd=$(inst_reg "$USERKEY" QuietUninstallString)
bb_assert_eq "$uninstall /QUIET" "$quietcmd" "QuietUninstallString"
programs=$(inst_unix "$(inst_folder Programs)")
ls "$programs/$MENU" | grep -qix "Sample Editor SC.lnk" || bb_fail "no shortcut in the user's Start menu"
bb_assert_eq "$before" "$(machine_state)" "Program Files and the machine's uninstall list"

# /STARTMENU:ALL cannot reach the menu of all users from a per-user product.
common=$(inst_unix "$(inst_common_folder 'Common Programs')")
quiet_run 0 /QUIET /REPAIR /STARTMENU:ALL
log_has "a product for the current user goes into the user's Start menu"
[ ! -e "$common/$MENU" ] || bb_fail "a per-user product wrote into the menu of all users"

# Removal by the registered quiet command: everything goes, HKLM was never touched.
: >"$LOGU"
bb_start "$DEST\\Setup.exe" -remove "$KEY" /SCOPE:USER /QUIET "/LOGFILE:$LOGW"
bb_expect_exit 0 120
cat "$LOGU" >>"$BB_ARTEFACTS/runs.log"
bb_reg_has_key "$USERKEY" && bb_fail "the per-user registration is still there"
[ ! -e "$DESTU/sample.exe" ] || bb_fail "the removal left sample.exe"
[ ! -e "$programs/$MENU" ] || bb_fail "the removal left the Start-menu folder"
bb_assert_eq "$before" "$(machine_state)" "Program Files and the machine's uninstall list after the removal"

# --- The product's rule against /SCOPE, and values setup does not know.
inst_cfg InstallScope machine
quiet_run 1 /QUIET /SCOPE:USER
log_has "refused: this product installs for all users only"
inst_cfg InstallScope user
quiet_run 1 /QUIET /SCOPE:MACHINE
log_has "refused: this product installs for the current user only"
inst_cfg InstallScope everyone
quiet_run 2 /QUIET
log_has "InstallScope=everyone"
bb_reg_has_key "$USERKEY" && bb_fail "a refused run registered the product"

# --- A 64-bit product in this 32-bit prefix: refused, nothing installed.
inst_cfg InstallScope user
inst_cfg Architecture x64
quiet_run 13 /QUIET
log_has "a 64-bit product needs 64-bit Windows"
log_has "exit code 13"
[ ! -e "$DESTU/sample.exe" ] || bb_fail "a 64-bit product was installed on 32-bit Windows"
bb_start "$SRC/setup.exe" /LANG:ENGL
bb_screenshot english-not-x64
bb_assert_contains "$(bb_drive msgbox --pid "$BB_WINPID" --answer ok | tr -d '\r')" "needs a 64-bit version of Windows" "refusal box"
bb_expect_exit 0 60

# --- "choose": the welcome page offers both; "for me only" proposes the user's folder.
inst_cfg Architecture x86
inst_cfg InstallScope choose
quiet_run 0 /QUIET /SCOPE:USER
bb_reg_has_key "$USERKEY" || bb_fail "/SCOPE:USER with choose did not register under the current user"
bb_reg_has_key "$MACHINEKEY" && bb_fail "/SCOPE:USER with choose registered under HKLM"
forget_user
for lang in ENGL GER FRENCH HUNGARIAN; do
    # Hungarian texts need a Central European ANSI code page: a locale of the test's own.
    if [ "$lang" = HUNGARIAN ]; then
        mkdir -p "$BB_TMP/locale"
        [ -d "$BB_TMP/locale/hu_HU.UTF-8" ] || localedef -i hu_HU -f UTF-8 "$BB_TMP/locale/hu_HU.UTF-8" >/dev/null 2>&1 ||
            bb_fail "no Hungarian locale"
        LOCPATH="$BB_TMP/locale" LC_ALL=hu_HU.UTF-8 inst_start "/LANG:$lang"
    else
        inst_start "/LANG:$lang"
    fi
    inst_state 231 "visible=1 checked=0"
    inst_state 232 "visible=1 checked=1"
    inst_click 231
    bb_screenshot "$lang-welcome-scope"
    inst_next
    # The licence page, then the destination: the user's own programs folder.
    inst_click 241
    inst_next
    dest=$(bb_drive text --pid "$BB_WINPID" "${FRAME[@]}" --id 201 --expect-has "Programs" | tr -d '\r')
    bb_assert_eq "$DEST" "$dest" "$lang: the proposed folder for the current user"
    bb_kill_winpid "$BB_WINPID"
done
# Without the choice the page shows no scope group.
inst_cfg InstallScope machine
inst_start /LANG:ENGL
inst_state 221 "checked=1"
inst_state 231 "visible=0"
bb_screenshot english-welcome-machine
bb_kill_winpid "$BB_WINPID"
