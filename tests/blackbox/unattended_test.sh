#!/bin/bash
# setup's unattended mode from a shell: the sample product installed with /QUIET, then
# removed by its registered QuietUninstallString, without any window of setup.exe. Each
# failure ends with its exit code and says why in the log.
# Usage: unattended_test.sh BIN_DIR (setup.exe, sample/, linkprobe.exe)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bb_init "$1"
. "$(dirname "$0")/install_lib.sh"

DEST='C:\bbtest\Sample Editor quiet'
inst_prepare quiet ArvexSampleQuiet "Sample Editor QT" " QT"
inst_cfg DesktopIcon 1
forget_kiv() {
    bb_reg delete 'HKCU\Software\Arvex\KIV4' /f || true
}
bb_on_exit inst_forget
bb_on_exit forget_kiv
DESTU=$(inst_unix "$DEST")
REGKEY="$UNINSTALL_ROOT\\$KEY"
LOGU="$BB_TMP/quiet.log"
LOGW=$(bb_winpath "$LOGU")

# quiet_run EXIT PROGRAM ARGS...: runs PROGRAM and checks, while it runs, that it shows no
# window, then its exit code. The log is kept as an artefact.
quiet_run() {
    local expect=$1 prog=$2
    shift 2
    : >"$LOGU"
    bb_start "$prog" "$@" "/LOGFILE:$LOGW"
    local pid=$BB_WINPID out
    while kill -0 "$BB_PID" 2>/dev/null; do
        out=$(bb_try list-windows --pid "$pid" --timeout 0 2>/dev/null || true)
        [ -z "$out" ] || bb_fail "setup.exe showed a window: $out"
        sleep 0.3
    done
    bb_expect_exit "$expect" 120
    cat "$LOGU" >>"$BB_ARTEFACTS/runs.log"
}
log_has() { grep -qF "$1" "$LOGU" || bb_fail "log lacks \"$1\": $(cat "$LOGU")"; }

# Refused before anything is done.
quiet_run 1 "$SRC/setup.exe" /QUIET /STARTMENU:DESK
log_has "refused: option /STARTMENU needs USER, ALL or NONE"
log_has "exit code 1 (bad option)"
quiet_run 1 "$SRC/setup.exe" /S /BOGUS
log_has "unknown option /BOGUS"
quiet_run 1 "$SRC/setup.exe" /QUIET "/DIR:relative\\path"
log_has "/DIR needs a full path"
bb_reg_has_key "$REGKEY" && bb_fail "a refused run registered the product"

# No setup.cfg.
NOCFG="$BB_TMP/nocfg"
cp -r "$SRC" "$NOCFG"
rm "$NOCFG/setup.cfg"
quiet_run 2 "$NOCFG/setup.exe" /QUIET "/DIR:$DEST"
log_has "setup.cfg not found in"
log_has "exit code 2"

# No language library beside setup.exe: the frame's box about it is not shown.
NOLANG="$BB_TMP/nolang"
cp -r "$SRC" "$NOLANG"
rm "$NOLANG"/setup*.dll
quiet_run 9 "$NOLANG/setup.exe" /QUIET "/DIR:$DEST"
log_has "DLL not found"
log_has "exit code 9 (language library missing)"

# A log that cannot be written: nothing is done.
bb_start "$SRC/setup.exe" /QUIET "/DIR:$DEST" "/LOGFILE:$(bb_winpath "$BB_TMP/no/such/folder/x.log")"
bb_expect_exit 8 60
[ ! -e "$DESTU" ] || bb_fail "a run without its log installed something"

# A damaged archive: no retry, nothing registered.
BROKEN="$BB_TMP/broken"
cp -r "$SRC" "$BROKEN"
/usr/bin/python3 - "$BROKEN/setup.fil" <<'PY'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
for i in range(40, len(data) // 2):
    data[i] ^= 0x5A
open(sys.argv[1], 'wb').write(data)
PY
quiet_run 4 "$BROKEN/setup.exe" /QUIET "/DIR:$DEST"
log_has "not retried"
log_has "exit code 4 (extraction failed)"
bb_reg_has_key "$REGKEY" && bb_fail "a failed extraction registered the product"
rm -rf "$DESTU"

# The installation: destination, Start menu of the user, the offered desktop entry.
quiet_run 0 "$SRC/setup.exe" /QUIET "/DIR:$DEST" /STARTMENU:USER /DESKTOP:YES
log_has "new installation"
log_has "destination $DEST"
log_has "registered as Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$KEY"
log_has "exit code 0 (done)"
inst_check_tree "$SRC/setup.fil" "$DESTU" install.tmp
inst_check_tree "$SRC/custom.fil" "$DESTU"
[ ! -e "$DESTU/install.tmp" ] || bb_fail "install.tmp was not deleted"
for f in setup.exe setupenglish.dll; do
    cmp -s "$SRC/$f" "$DESTU/$f" || bb_fail "$f was not copied into the destination"
done
programs=$(inst_folder Programs)
desktop=$(inst_folder Desktop)
menu="$programs\\$MENU"
while IFS='=' read -r name value; do
    bb_assert_eq "$value" "$(inst_reg "$REGKEY" "$name")" "registry value $name"
done <<VALUES
DisplayVersion=2.5
UninstallString="$DEST\\Setup.exe" -remove "$KEY"
QuietUninstallString="$DEST\\Setup.exe" -remove "$KEY" /QUIET
UninstallPath=$DEST
UninstallStartmenu=$menu
UninstallStartmenuFiles=Sample Editor QT|Read me QT|Sample Editor on the web QT|Uninstall Sample Editor
UninstallDesktopFiles=Quick note QT|Sample Editor QT
VALUES
log_has "Start menu: $menu; desktop entry: yes; 6 shortcuts made"
inst_link "$menu\\Sample Editor QT.lnk" "$DEST\\sample.exe" '/notes "My notes"' "$DEST" "$DEST\\sample.exe:0" "Sample Editor QT"
inst_link "$menu\\Uninstall Sample Editor.lnk" "$DEST\\setup.exe" "-remove $KEY" "$DEST" "$DEST\\setup.exe:1" "Uninstall Sample Editor"
inst_url "$menu\\Sample Editor on the web QT.url" "https://www.arvex.example/sample-editor/"
inst_link "$desktop\\Sample Editor QT.lnk" "$DEST\\sample.exe" '/notes "My notes"' "$DEST" ":0" "Sample Editor QT"

# The same version again: nothing to do, unless a repair is asked for; a repair keeps the
# file whose overwriting the wizard would ask about.
quiet_run 3 "$SRC/setup.exe" /QUIET
log_has "nothing to do"
echo "my own notes" >"$DESTU/data/notes.txt"
quiet_run 0 "$SRC/setup.exe" /QUIET /REPAIR
log_has "repair"
log_has "your notes file exists: kept"
log_has "Start menu: none"
bb_assert_eq "my own notes" "$(cat "$DESTU/data/notes.txt")" "kept notes"
quiet_run 3 "$SRC/setup.exe" /QUIET "/LANG:GER"
log_has "nothing to do"

# Removal by the registered quiet command, as a deployment tool runs it.
cmd=$(inst_reg "$REGKEY" QuietUninstallString)
exe=$(sed -n 's/^"\([^"]*\)".*/\1/p' <<<"$cmd")
key=$(sed -n 's/^"[^"]*" -remove "\([^"]*\)" \/QUIET$/\1/p' <<<"$cmd")
bb_assert_eq "$KEY" "$key" "key in the quiet uninstall command"
files=$(inst_reg "$REGKEY" UninstallFiles)
protect=$(inst_reg "$REGKEY" UninstallProtect || true)
echo "my notes" >"$DESTU/my notes.txt"
quiet_run 0 "$exe" -remove "$key" /QUIET
log_has "unattended removal of $KEY"
log_has "registration removed"
log_has "they go at the next restart"
# The running Setup.exe and its libraries left the folder for a private one below temp.
aside=$(tr -d '\r' <"$LOGU" | sed -n 's/.*were moved to \(.*\); they go at the next restart$/\1/p')
case "$aside" in *\\ArvexRemoved-*) ;; *) bb_fail "moved aside to an unexpected place: $aside" ;; esac
asideu=$(inst_unix "$aside")
[ -f "$asideu/setup.exe" ] && [ -f "$asideu/setupenglish.dll" ] || bb_fail "setup.exe and its libraries are not in $aside"
rm -rf "$asideu"
bb_reg_has_key "$REGKEY" && bb_fail "the registration is left"
# As after the interactive removal: no registered file is left but the protected
# config\settings.ini (listed as config/settings.ini), the user's own file stays.
IFS='|' read -r -a listed <<<"$files"
for f in "${listed[@]}"; do
    [ -n "$f" ] || continue
    if inst_protected "$f" "$protect"; then
        [ -e "$DESTU/${f//\\//}" ] || bb_fail "protected file $f was removed"
    else
        [ ! -e "$DESTU/${f//\\//}" ] || bb_fail "installed file $f is left"
    fi
done
[ -f "$DESTU/config/settings.ini" ] || bb_fail "the protected config/settings.ini was removed"
[ -f "$DESTU/my notes.txt" ] || bb_fail "the user's own file was removed"
[ ! -e "$(inst_unix "$menu")" ] || bb_fail "the Start-menu folder is left"
for l in "Quick note QT" "Sample Editor QT"; do
    [ ! -e "$(inst_unix "$desktop")/$l.lnk" ] || bb_fail "desktop link $l is left"
done

# A key that is not installed (any more).
quiet_run 6 "$SRC/setup.exe" -remove "$KEY" /QUIET
log_has "already been uninstalled"
log_has "exit code 6 (not installed)"
quiet_run 1 "$SRC/setup.exe" -remove "$KEY" /QUIET /DIR:C:\\x
log_has "refused: /DIR belongs to an installation"

# Installed again, then removed with everything (/PURGE): the folder goes too.
quiet_run 0 "$SRC/setup.exe" /QUIET "/DIR:$DEST" /STARTMENU:NONE
bb_assert_eq "" "$(inst_reg "$REGKEY" UninstallStartmenu || true)" "no Start menu"
quiet_run 0 "$SRC/setup.exe" -remove "$KEY" /QUIET /PURGE
log_has "with its folder, data and settings"
[ ! -e "$DESTU" ] || bb_fail "the installation folder is left after /PURGE"
bb_reg_has_key "$REGKEY" && bb_fail "the registration is left"

# The product hook of Kiv: its question whether to carry the settings of the old home
# folder over is answered by /CARRYOVER (default no).
HOME_OLD="$BB_TMP/kivhome"
mkdir -p "$HOME_OLD/OPTIONS" "$HOME_OLD/SCRIPT"
echo "colour=blue" >"$HOME_OLD/OPTIONS/kiv.ini"
echo "say hi" >"$HOME_OLD/SCRIPT/hi.rex"
echo "Ann 1234" >"$HOME_OLD/PHONEBK"
bb_reg add 'HKCU\Software\Arvex\KIV4' /v HomePath /d "$(bb_winpath "$HOME_OLD")" /f || bb_fail "cannot set HomePath"
inst_cfg AppName KIV
quiet_run 0 "$SRC/setup.exe" /QUIET "/DIR:$DEST" /STARTMENU:NONE
log_has "settings of the earlier home folder: left where they are"
[ ! -e "$DESTU/OPTIONS/kiv.ini" ] || bb_fail "settings carried over without /CARRYOVER"
quiet_run 0 "$SRC/setup.exe" -remove "$KEY" /QUIET /PURGE
quiet_run 0 "$SRC/setup.exe" /QUIET "/DIR:$DEST" /STARTMENU:NONE /CARRYOVER:YES
log_has "settings of the earlier home folder: carried over"
bb_assert_eq "colour=blue" "$(cat "$DESTU/OPTIONS/kiv.ini")" "carried-over options"
bb_assert_eq "say hi" "$(cat "$DESTU/SCRIPT/hi.rex")" "carried-over script"
bb_assert_eq "Ann 1234" "$(cat "$DESTU/PHONEBK")" "carried-over phone book"
quiet_run 0 "$SRC/setup.exe" -remove "$KEY" /QUIET /PURGE
echo "PASS"
