#!/bin/bash
# 64-bit Windows: in a 64-bit Wine prefix of this test's own, the 32-bit setup.exe
# installs a 64-bit product quietly into the 64-bit program files folder and registers
# it in the 64-bit registry view (nothing under Wow6432Node); the registered quiet
# command removes it again, and so do the uninstaller's pages. A 32-bit product in the
# same prefix keeps to the 32-bit folder and view, a per-user 64-bit one to the user's
# folder and keys. The wizard proposes the 64-bit folder. (The 32-bit prefix's refusal
# is in scope_test.sh.)
# Usage: scope64_test.sh BIN_DIR (setup.exe, sample/, linkprobe.exe, guidriver.exe)
set -euo pipefail
BIN=$(cd "${1:?scope64_test.sh needs the folder of the built programs}" && pwd)
. "$(dirname "$0")/../../tools/wine-env.sh" "$BIN/.."
# The prefix lives beside the build's 32-bit one; it is made once and kept.
export WINEPREFIX="$BIN/../wineprefix64" WINEARCH=win64
READY="$WINEPREFIX/.made-by-test"
if [ ! -f "$READY" ]; then
    # What an interrupted first run left is no prefix to trust; rm does not follow the
    # profile's links to the home folder.
    rm -rf "$WINEPREFIX"
    echo "creating the 64-bit Wine prefix $WINEPREFIX"
    wineboot -i </dev/null >/dev/null 2>&1
    wineserver -w </dev/null >/dev/null 2>&1
    wine_own_profile
    # Window frames need Marlett, which this Wine does not find where Debian puts it.
    [ ! -f /usr/share/wine/fonts/marlett.ttf ] || cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
    [ -f "$WINEPREFIX/system.reg" ] || { echo "FAIL: the 64-bit prefix was not made" >&2; exit 1; }
    touch "$READY"
fi
# This prefix's own server, persistent for the test and ended with it.
wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1
wine_own_profile

. "$(dirname "$0")/lib.sh"
bb_init "$BIN"
. "$(dirname "$0")/install_lib.sh"

# reg64 ARGS...: Wine's reg tool in the 64-bit view, where "Software\Wow6432Node" is
# the 32-bit programs' part of HKLM\Software.
reg64() { bb_reg "$@" /reg:64; }
has_key() { reg64 query "$1"; }
value64() {
    reg64 query "$1" /v "$2" || return 1
    sed -n "s/^ *$2 \{2,\}REG_[A-Z_]* *//p" "$BB_TMP/reg.out" | head -1
}

UNINSTALL='Software\Microsoft\Windows\CurrentVersion\Uninstall'
CURRENTVERSION='HKLM\Software\Microsoft\Windows\CurrentVersion'
inst_prepare scope64 ArvexSample64 "Sample Editor 64" " 64"
KEY64="HKLM\\$UNINSTALL\\$KEY"
KEY32="HKLM\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$KEY"
KEYUSER="HKCU\\$UNINSTALL\\$KEY"

PF64=$(value64 "$CURRENTVERSION" ProgramFilesDir) || bb_fail "no 64-bit ProgramFilesDir"
PF32=$(value64 "HKLM\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion" ProgramFilesDir) ||
    bb_fail "no 32-bit ProgramFilesDir"
bb_assert_eq 'C:\Program Files' "$PF64" "the 64-bit program files folder"
bb_assert_eq 'C:\Program Files (x86)' "$PF32" "the 32-bit program files folder"
LOCAL=$(inst_folder "Local AppData")
[ -n "$LOCAL" ] || bb_fail "the prefix has no Local AppData folder"
PLACES=("$PF64" "$PF32" "$LOCAL\\Programs")
MENUU=$(inst_unix "$(inst_folder Programs)\\$MENU")
DESKTOPU=$(inst_unix "$(inst_folder Desktop)")
TEMPU=$(inst_unix "$(inst_wine wine cmd /c echo %TEMP%)")
case "$(realpath -m "$TEMPU")/" in
"$(realpath "$WINEPREFIX")"/drive_c/?*/*) ;;
*) bb_fail "the temp folder \"$TEMPU\" is not inside the prefix" ;;
esac

forget64() {
    local k p
    for k in "$KEY64" "$KEY32" "$KEYUSER"; do reg64 delete "$k" /f || true; done
    for p in "${PLACES[@]}"; do rm -rf "$(inst_unix "$p\\Arvex")"; done
    rm -rf "$MENUU" "$DESKTOPU"/*" 64".[lL][nN][kK]
    # The prefix is kept and never restarted: what removals left for the next restart
    # goes now.
    rm -rf "${TEMPU:?}"/*
    bb_reg delete 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations /f || true
}
# Last of all: this prefix's server and everything it still runs.
stop_server() {
    wineserver -k </dev/null >/dev/null 2>&1 || true
    wineserver -w </dev/null >/dev/null 2>&1 || true
}
bb_on_exit forget64
bb_on_exit stop_server
forget64

LOGU="$BB_TMP/scope64.log"
LOGW=$(bb_winpath "$LOGU")
quiet_run() {
    local expect=$1
    shift
    : >"$LOGU"
    bb_start "$@" "/LOGFILE:$LOGW"
    bb_expect_exit "$expect" 120
    cat "$LOGU" >>"$BB_ARTEFACTS/runs.log"
}
log_has() { grep -qF "$1" "$LOGU" || bb_fail "log lacks \"$1\": $(cat "$LOGU")"; }

# ARCH SCOPE PLACE REGISTERED SCOPEOPTION LOGLINE REMOVAL: one quiet installation and
# its removal by the registered command, quiet or (REMOVAL "wizard") through the
# uninstaller's pages. PLACE is the folder InstallPath goes below, REGISTERED the one key
# that holds the registration (the other two must not exist).
round() {
    local arch=$1 scope=$2 place=$3 registered=$4 option=$5 logline=$6 removal=$7 k p
    local dest="$place\\Arvex\\Sample Editor"
    local destu
    destu=$(inst_unix "$dest")
    inst_cfg Architecture "$arch"
    inst_cfg InstallScope "$scope"
    quiet_run 0 "$SRC/setup.exe" /QUIET /DESKTOP:YES
    log_has "$logline"
    log_has "destination $dest"
    inst_check_tree "$SRC/setup.fil" "$destu" install.tmp
    inst_check_tree "$SRC/custom.fil" "$destu"
    cmp -s "$SRC/setup.exe" "$destu/setup.exe" || bb_fail "$arch/$scope: setup.exe was not copied"
    for p in "${PLACES[@]}"; do
        [ "$p" = "$place" ] || [ ! -e "$(inst_unix "$p\\Arvex")" ] || bb_fail "$arch/$scope: files went into $p"
    done
    for k in "$KEY64" "$KEY32" "$KEYUSER"; do
        if [ "$k" = "$registered" ]; then
            has_key "$k" || bb_fail "$arch/$scope: not registered as $k"
        else
            has_key "$k" && bb_fail "$arch/$scope: registered as $k too"
        fi
    done
    bb_assert_eq "\"$dest\\Setup.exe\" -remove \"$KEY\"$option" "$(value64 "$registered" UninstallString)" \
        "$arch/$scope: UninstallString"
    bb_assert_eq "$dest" "$(value64 "$registered" UninstallPath)" "$arch/$scope: UninstallPath"
    inst_link "$(inst_folder Programs)\\$MENU\\Sample Editor 64.lnk" "$dest\\sample.exe" '/notes "My notes"' \
        "$dest" "$dest\\sample.exe:0" "Sample Editor 64"
    inst_link "$(inst_folder Desktop)\\Quick note 64.lnk" "$dest\\sample.exe" "/quick" "$dest" ":0" "Quick note 64"

    # Removed by the command the system's list of programs would run.
    local cmd exe files protect f args listed
    cmd=$(value64 "$registered" QuietUninstallString)
    bb_assert_eq "\"$dest\\Setup.exe\" -remove \"$KEY\"$option /QUIET" "$cmd" "$arch/$scope: QuietUninstallString"
    files=$(value64 "$registered" UninstallFiles)
    protect=
    if [ "$removal" = wizard ]; then
        cmd=$(value64 "$registered" UninstallString)
        protect=$(value64 "$registered" UninstallProtect || true)
    fi
    exe=$(sed -n 's/^"\([^"]*\)".*/\1/p' <<<"$cmd")
    read -r -a args <<<"$(sed 's/^"[^"]*" //; s/"//g' <<<"$cmd")"
    if [ "$removal" = wizard ]; then
        wizard_removal "$exe" "${args[@]}"
    else
        quiet_run 0 "$exe" "${args[@]}"
        log_has "registration removed"
        [ -z "$(find "$destu" -type f 2>/dev/null)" ] || bb_fail "$arch/$scope: files are left: $(find "$destu" -type f)"
    fi
    has_key "$registered" && bb_fail "$arch/$scope: the registration is left"
    IFS='|' read -r -a listed <<<"$files"
    for f in "${listed[@]}"; do
        [ -n "$f" ] || continue
        # The uninstaller keeps a file whose name (without its folder) the protection list holds.
        if printf '|%s|' "$protect" | grep -qiF "|${f##*[\\/]}|"; then
            [ -e "$destu/${f//\\//}" ] || bb_fail "$arch/$scope: protected file $f was removed"
        else
            [ ! -e "$destu/${f//\\//}" ] || bb_fail "$arch/$scope: installed file $f is left"
        fi
    done
    [ ! -e "$MENUU" ] || bb_fail "$arch/$scope: the Start-menu folder is left"
    for f in "Quick note 64" "Sample Editor 64"; do
        [ ! -e "$DESKTOPU/$f.lnk" ] && [ ! -e "$DESKTOPU/$f.LNK" ] || bb_fail "$arch/$scope: desktop link $f is left"
    done
    forget64
}

# EXE ARGS...: the uninstaller as a user runs it: the confirmation, then the pages of
# its copy below temp, which must find the registration in the same place.
wizard_removal() {
    bb_start "$@"
    local first=$BB_WINPID pid caption=(--class "#32770" --title "Sample Editor Uninstall")
    bb_assert_contains "$(bb_drive msgbox --pid "$first" --answer yes)" "remove Sample Editor" "confirmation"
    bb_expect_exit 0 60
    bb_drive wait-window "${caption[@]}" --timeout 30000 >/dev/null
    pid=$(bb_try list-windows "${caption[@]}" | sed -n 's/.* pid=\([0-9]*\) .*/\1/p' | head -1)
    [ -n "$pid" ] && [ "$pid" != "$first" ] || bb_fail "the wizard does not run in a relaunched copy"
    bb_drive click "${caption[@]}" --id 10781 >/dev/null
    bb_drive state "${caption[@]}" --id 221 --expect "checked=1" click --id 10781 >/dev/null
    bb_drive state "${caption[@]}" --id 2 --expect "enabled=1" --timeout 30000 >/dev/null
    bb_screenshot x64-removed
    bb_drive click "${caption[@]}" --id 2 >/dev/null
    bb_wait_process_gone "$pid" || bb_fail "the relaunched copy did not end"
}

round x64 machine "$PF64" "$KEY64" "" "installing for all users, as a 64-bit product" quiet
round x86 machine "$PF32" "$KEY32" "" "installing for all users" quiet
round x64 user "$LOCAL\\Programs" "$KEYUSER" " /SCOPE:USER" "installing for the current user, as a 64-bit product" quiet
round x64 machine "$PF64" "$KEY64" "" "installing for all users, as a 64-bit product" wizard

# The wizard proposes the 64-bit folder for a 64-bit product.
inst_cfg Architecture x64
inst_cfg InstallScope machine
inst_start /LANG:ENGL
inst_next
inst_click 241
inst_next
dest=$(bb_drive text --pid "$BB_WINPID" "${FRAME[@]}" --id 201 --expect-has "Program Files" | tr -d '\r')
bb_screenshot x64-destination
bb_assert_eq "$PF64\\Arvex\\Sample Editor" "$dest" "the proposed folder of a 64-bit product"
bb_kill_winpid "$BB_WINPID"
echo "PASS"
