#!/bin/bash
# Installs as transactions, through the quiet mode: a damaged archive after good entries
# and a killed run leave the folder and the registration as they were (the next run
# completes a killed run's rollback); an update removes what the new version no longer
# ships but keeps protected and user-added files; an older version replaces a newer one
# only with /ALLOWDOWNGRADE; broken setup.cfg files, an empty archive and a destination
# too long for the removal are refused with their reasons.
# Usage: install_transaction_test.sh BIN_DIR (setup.exe, sample/)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bb_init "$1"
. "$(dirname "$0")/install_lib.sh"

DEST='C:\bbtest\Sample Editor tx'
inst_prepare tx ArvexSampleTx "Sample Editor TX" " TX"
rm -f "$SRC/custom.fil"
inst_cfg ProtectedFiles "prot.ini"
# The maker's web address only when setup.cfg gives one.
sed -i '/^PublisherURL=/d' "$SRC/setup.cfg"
bb_on_exit inst_forget
DESTU=$(inst_unix "$DEST")
REGKEY="$UNINSTALL_ROOT\\$KEY"
LOGU="$BB_TMP/tx.log"
LOGW=$(bb_winpath "$LOGU")
TEMPU=$(inst_unix "$(inst_wine wine cmd /c echo %TEMP%)")

quiet() {
    local expect=$1
    shift
    : >"$LOGU"
    bb_start "$SRC/setup.exe" /QUIET /STARTMENU:NONE "/LOGFILE:$LOGW" "$@"
    bb_expect_exit "$expect" 300
    cat "$LOGU" >>"$BB_ARTEFACTS/runs.log"
}
log_has() { grep -qF "$1" "$LOGU" || bb_fail "log lacks \"$1\": $(cat "$LOGU")"; }

# pack VERSION NAME=TEXT...: setup.fil of those files (TEXT "@damaged" gives an entry
# whose data fails its CRC check); AppVersion VERSION.
pack() {
    local version=$1
    shift
    inst_cfg AppVersion "$version"
    /usr/bin/python3 - "$SRC/setup.fil" "$@" <<'PY'
import sys, zipfile
out, entries = sys.argv[1], sys.argv[2:]
damaged = []
with zipfile.ZipFile(out, 'w', zipfile.ZIP_STORED) as z:
    for entry in entries:
        name, _, text = entry.partition('=')
        if text == '@damaged':
            damaged.append(name)
            text = 'DAMAGED-ENTRY-DATA'
        z.writestr(name, text)
data = bytearray(open(out, 'rb').read())
for name in damaged:
    at = data.find(b'DAMAGED-ENTRY-DATA')
    data[at] ^= 0xFF
open(out, 'wb').write(bytes(data))
PY
}

# The folder's files, each "name=content", sorted, without the rollback store and the
# uninstaller's own files.
tree() { (cd "$DESTU" && find . -type f ! -path './~setup-rollback*' ! -iname '*.exe' ! -iname '*.dll' | sort | while read -r f; do printf '%s=%s\n' "${f#./}" "$(cat "$f")"; done); }
no_journal() {
    [ ! -e "$DESTU/~setup-rollback" ] || bb_fail "$1: the rollback store stayed"
    ls "$TEMPU" | grep -q "setup-$KEY.rollback" && bb_fail "$1: the journal's pointer stayed"
    return 0
}

# Version 1.0, then a file of the user's.
pack 1.0 a.txt=one b/keep.txt=keep old.txt=old prot.ini=mine
quiet 0 "/DIR:$DEST"
echo notes >"$DESTU/user.txt"
BEFORE=$(tree)
bb_assert_eq "1.0" "$(inst_reg "$REGKEY" DisplayVersion)" "version 1.0 registered"
FILES1=$(inst_reg "$REGKEY" UninstallFiles)
bytes=0
while IFS= read -r f; do bytes=$((bytes + $(stat -c %s "$DESTU/${f//\\//}"))); done < <(printf '%s\n' "$FILES1" | tr '|' '\n')
bb_assert_eq "$(printf '0x%x' $(((bytes + 1023) / 1024)))" "$(inst_reg "$REGKEY" EstimatedSize)" "EstimatedSize: the installed bytes in KB"
inst_reg "$REGKEY" URLInfoAbout >/dev/null && bb_fail "URLInfoAbout written without PublisherURL"
bb_assert_eq "Arvex" "$(inst_reg "$REGKEY" Publisher)" "Publisher as setup.cfg gives it"
no_journal "fresh installation"

# An update whose archive fails after good entries: everything as it was.
pack 2.0 a.txt=two new.txt=new b/keep.txt=keep2 z.txt=@damaged
quiet 4
log_has "cannot extract z.txt: "
log_has "CRC"
log_has "the folder is put back as it was"
bb_assert_eq "$BEFORE" "$(tree)" "folder after the failed update"
bb_assert_eq "1.0" "$(inst_reg "$REGKEY" DisplayVersion)" "the earlier version stays registered"
bb_assert_eq "$FILES1" "$(inst_reg "$REGKEY" UninstallFiles)" "the earlier file list stays"
no_journal "failed update"

# A killed update: the next run completes the rollback first and says so. Killed at
# several moments; a run of the same version (nothing to do after the recovery) shows
# the folder as it was.
BIG=(a.txt=two)
for i in $(seq 3000); do BIG+=("bulk/f$i.txt=$(printf 'x%.0s' $(seq 40))"); done
killed_update() {  # killed_update LINES: kills the update once its journal has LINES lines
    pack 2.0 "${BIG[@]}"
    : >"$LOGU"
    bb_start "$SRC/setup.exe" /QUIET /STARTMENU:NONE "/LOGFILE:$LOGW"
    local i
    for i in $(seq 1200); do
        [ -f "$DESTU/~setup-rollback/journal.txt" ] && [ "$(wc -l <"$DESTU/~setup-rollback/journal.txt")" -gt "$1" ] && break
        sleep 0.02
    done
    bb_kill_winpid "$BB_WINPID"
    bb_wait 60 || true
    [ -f "$DESTU/~setup-rollback/journal.txt" ] || bb_fail "the run killed after $1 lines left no journal (was it too quick?)"
}
for lines in 1 700 1450; do
    killed_update "$lines"
    pack 1.0 a.txt=one b/keep.txt=keep old.txt=old prot.ini=mine
    quiet 3
    log_has "was interrupted; its changes were rolled back"
    bb_assert_eq "$BEFORE" "$(tree)" "folder after the recovery of a run killed after $lines journal lines"
    bb_assert_eq "1.0" "$(inst_reg "$REGKEY" DisplayVersion)" "registration after a kill after $lines lines"
    no_journal "recovery after $lines lines"
    [ -e "$DESTU/bulk" ] && bb_fail "the folder of the run killed after $lines lines stayed"
done
killed_update 50
pack 2.0 a.txt=two new.txt=new b/keep.txt=keep2
quiet 0
log_has "was interrupted; its changes were rolled back"
no_journal "rerun after a kill"
[ -e "$DESTU/bulk" ] && bb_fail "the killed run's folder stayed"

# The update: old.txt (no longer shipped) goes, prot.ini (protected) and user.txt stay.
bb_assert_eq $'a.txt=two\nb/keep.txt=keep2\nnew.txt=new\nprot.ini=mine\nuser.txt=notes' "$(tree)" "folder after the update"
bb_assert_eq "a.txt|new.txt|b/keep.txt|setup.exe|setupenglish.dll|setupgerman.dll|setupfrench.dll|setuphungarian.dll" "$(inst_reg "$REGKEY" UninstallFiles)" "the new registration lists what is installed"
bb_assert_eq "2.0" "$(inst_reg "$REGKEY" DisplayVersion)" "version 2.0 registered"

# Downgrade: refused without the switch, done with it.
pack 1.0 a.txt=one b/keep.txt=keep
AFTER=$(tree)
quiet 10
log_has "version 2.0 is installed, newer than 1.0; nothing done"
log_has "exit code 10 (a newer version is installed)"
bb_assert_eq "$AFTER" "$(tree)" "folder after the refused downgrade"
quiet 0 /ALLOWDOWNGRADE
log_has "version 1.0 replaces the newer version 2.0"
bb_assert_eq "1.0" "$(inst_reg "$REGKEY" DisplayVersion)" "downgraded"
bb_assert_eq "a.txt=one" "$(tree | grep '^a.txt')" "the older file is back"

# An empty archive is refused like a damaged one.
/usr/bin/python3 -c "import zipfile,sys; zipfile.ZipFile(sys.argv[1],'w').close()" "$SRC/setup.fil"
inst_cfg AppVersion 3.0
quiet 4
log_has "the archive holds no files"
bb_assert_eq "1.0" "$(inst_reg "$REGKEY" DisplayVersion)" "nothing registered from an empty archive"

# Broken setup.cfg files: exit 2 with the reason.
cp "$SRC/setup.cfg" "$BB_TMP/good.cfg"
check_cfg() {
    quiet 2
    log_has "cannot be used: $1"
}
: >"$SRC/setup.cfg"; check_cfg "setup.cfg is empty"
# The wizard's box for a missing setup.cfg names the reason too.
inst_start /LANG:ENGL
bb_drive wait-window --pid "$BB_WINPID" --class '#32770' --title-has Arvex >/dev/null
bb_screenshot empty-cfg-box
bb_assert_contains "$(bb_drive msgbox --pid "$BB_WINPID" --answer ok | tr -d '\r')" "setup.cfg is empty." "box for an empty setup.cfg"
bb_expect_exit 0 60
printf 'AppName=X\n\0\0\0' >"$SRC/setup.cfg"; check_cfg "setup.cfg is not a text file"
iconv -f CP1252 -t UTF-16 "$BB_TMP/good.cfg" >"$SRC/setup.cfg"; check_cfg "setup.cfg is UTF-16 text"
grep -v '^AppName' "$BB_TMP/good.cfg" >"$SRC/setup.cfg"; check_cfg "setup.cfg names no AppName"
cp "$BB_TMP/good.cfg" "$SRC/setup.cfg"

# The wizard: a newer version installed is told on the welcome page and asked about.
inst_cfg AppVersion 0.5
inst_start /LANG:ENGL
inst_page "Welcome"
bb_assert_contains "$(bb_drive text --pid "$BB_WINPID" "${FRAME[@]}" --id 201 | tr -d '\r')" \
    "version 1.0 of Sample Editor, newer than this one, is installed" "welcome page note"
inst_next
bb_drive wait-window --pid "$BB_WINPID" --class '#32770' --title "Sample Editor Setup" --id 6 >/dev/null
bb_screenshot downgrade-question
bb_assert_contains "$(bb_drive msgbox --pid "$BB_WINPID" --answer no | tr -d '\r')" \
    "replace it with this older version?" "downgrade question"
inst_page "Welcome"
inst_click 2
bb_drive msgbox --pid "$BB_WINPID" --answer no >/dev/null
bb_expect_exit 0 120
bb_assert_eq "1.0" "$(inst_reg "$REGKEY" DisplayVersion)" "the wizard left the newer version"

# The wizard: Cancel during an update's copy puts everything back.
BEFORE=$(tree)
BIG=(a.txt=cancelled)
for i in $(seq 4000); do BIG+=("bulk/f$i.txt=$(printf 'y%.0s' $(seq 40))"); done
pack 2.0 "${BIG[@]}"
inst_cfg NoCopyComplete 0
inst_start /LANG:ENGL
inst_page "Welcome"
inst_next
inst_click 241
inst_next
inst_next
inst_page "Installing"
for i in $(seq 600); do
    [ -f "$DESTU/~setup-rollback/journal.txt" ] && [ "$(wc -l <"$DESTU/~setup-rollback/journal.txt")" -gt 50 ] && break
    sleep 0.05
done
inst_click 2
bb_drive wait-window --pid "$BB_WINPID" --class '#32770' --title-has Sample >/dev/null
bb_screenshot cancel-question
bb_drive msgbox --pid "$BB_WINPID" --answer no >/dev/null
bb_expect_exit 0 120
bb_assert_eq "$BEFORE" "$(tree)" "folder after Cancel during the copy"
bb_assert_eq "1.0" "$(inst_reg "$REGKEY" DisplayVersion)" "the earlier version stays registered after Cancel"
no_journal "cancelled copy"

# A destination too long for the removal is refused before anything is copied.
inst_wine wine reg delete "$REGKEY" /f >/dev/null || true
pack 1.0 a.txt=one
LONGDIR="C:\\bbtest\\$(printf 'L%.0s' $(seq 235))"
quiet 1 "/DIR:$LONGDIR"
log_has "refused: the destination folder is too long"
[ -e "$(inst_unix "$LONGDIR")" ] && bb_fail "the long destination was created"
# The wizard's destination page refuses it too, and stays.
inst_start /LANG:ENGL
inst_page "Welcome"
inst_next
inst_click 241
inst_next
inst_page "Destination folder"
bb_drive settext --pid "$BB_WINPID" "${FRAME[@]}" --id 201 --text "$LONGDIR" >/dev/null
inst_next
bb_drive wait-window --pid "$BB_WINPID" --class '#32770' --title-has Sample >/dev/null
bb_screenshot long-destination-box
bb_assert_contains "$(bb_drive msgbox --pid "$BB_WINPID" --answer ok | tr -d '\r')" "The destination folder is too long" "long destination box"
inst_page "Destination folder"
inst_click 2
bb_drive msgbox --pid "$BB_WINPID" --answer no >/dev/null
bb_expect_exit 0 120
[ -e "$(inst_unix "$LONGDIR")" ] && bb_fail "the wizard created the long destination"
bb_reg_has_key "$REGKEY" && bb_fail "a refused run registered the product"

# Links: an update drops the Start-menu and desktop links the new version does not make.
pack 1.0 a.txt=one readme.txt=read sample.exe=exe
: >"$LOGU"
bb_start "$SRC/setup.exe" /QUIET /STARTMENU:USER "/LOGFILE:$LOGW" "/DIR:$DEST"
bb_expect_exit 0 120
menuu=$(inst_unix "$(inst_folder Programs)\\$MENU")
desku=$(inst_unix "$(inst_folder Desktop)")
bb_assert_eq "Read me TX|Sample Editor TX|Sample Editor on the web TX|Uninstall Sample Editor" "$(inst_names "$menuu")" "links of version 1.0"
ls "$desku" | grep -qi '^Quick note TX\.lnk$' || bb_fail "no desktop link of version 1.0"
OPTS=$(sed -n 's/^StartmenuOpts=//p' "$SRC/setup.cfg")
inst_cfg StartmenuOpts "$(printf '%s' "$OPTS" | tr '|' '\n' | grep -v '^Read me\|^Quick note' | paste -sd'|')"
pack 2.0 a.txt=two readme.txt=read sample.exe=exe
: >"$LOGU"
bb_start "$SRC/setup.exe" /QUIET /STARTMENU:USER "/LOGFILE:$LOGW"
bb_expect_exit 0 120
bb_assert_eq "Sample Editor TX|Sample Editor on the web TX|Uninstall Sample Editor" "$(inst_names "$menuu")" "links after the update"
ls "$desku" | grep -qi '^Quick note TX\.lnk$' && bb_fail "the desktop link the update no longer makes stayed"
bb_assert_eq "Sample Editor TX|Sample Editor on the web TX|Uninstall Sample Editor" "$(inst_reg "$REGKEY" UninstallStartmenuFiles)" "Start-menu list after the update"
inst_reg "$REGKEY" UninstallDesktopFiles >/dev/null && bb_fail "the desktop list of version 1.0 stayed"
exit 0
