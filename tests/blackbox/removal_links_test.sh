#!/bin/bash
# The removal never follows a link and removes what was installed by its exact name: a
# product with Greek, Japanese, Chinese and Western names (also in subfolders) installed
# and removed quietly and through the wizard, with links planted inside and around the
# installation and data folders (Linux symbolic links, which Windows programs here see
# as reparse points), marker files in the guarded folders, protected files written with
# either separator, the folders it emptied, and the temporary files a killed
# installation leaves. Every link leads to a folder of this prefix only.
# Usage: removal_links_test.sh BIN_DIR (setup.exe, sample/)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bb_init "$1"
. "$(dirname "$0")/install_lib.sh"

PACKAGER="$BB_BIN/../../native/bin/packager"
[ -x "$PACKAGER" ] || bb_fail "no native packager at $PACKAGER"
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)

DEST='C:\Program Files\Arvex Links Test'
inst_prepare links ArvexLinksTest "Links Test" " LT"
bb_on_exit inst_forget
DESTU=$(inst_unix "$DEST")
REGKEY="$UNINSTALL_ROOT\\$KEY"
SETTINGS="HKCU\\Software\\Arvex\\$KEY"
forget_settings() { bb_reg delete "$SETTINGS" /f || true; }
bb_on_exit forget_settings
LOGU="$BB_TMP/quiet.log"
LOGW=$(bb_winpath "$LOGU")
DRIVE_C=$(inst_unix 'C:\')

# The product: the sample's files and names from four scripts, also in subfolders.
JA=$'\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e'                          # 日本語
EL=$'\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac' # Ελληνικά
ZH=$'\xe4\xb8\xad\xe6\x96\x87'                                      # 中文
WE=$'Caf\xc3\xa9 cr\xc3\xa8me'                                      # Café crème
STAGE="$BB_TMP/stage"
rm -rf "$STAGE"
cp -rp "$BB_BIN/../examples/sample/stage/product" "$STAGE" 2>/dev/null ||
    cp -rp "$SOURCE/examples/sample/product" "$STAGE"
mkdir -p "$STAGE/docs/$ZH/$EL" "$STAGE/$JA" "$STAGE/$WE"
echo ja >"$STAGE/docs/$JA.txt"
echo el >"$STAGE/docs/$EL.txt"
echo zh >"$STAGE/docs/$ZH/$ZH.txt"
echo deep >"$STAGE/docs/$ZH/$EL/$JA $EL.txt"
echo top >"$STAGE/$JA/$ZH.txt"
echo we >"$STAGE/$WE/$WE.txt"
"$PACKAGER" --product "$STAGE" --custom "$SOURCE/examples/sample/custom" "$SRC" >"$BB_ARTEFACTS/packager.log" 2>&1 ||
    bb_fail "the packager failed: $(cat "$BB_ARTEFACTS/packager.log")"
UNICODE_FILES=("docs/$JA.txt" "docs/$EL.txt" "docs/$ZH/$ZH.txt" "docs/$ZH/$EL/$JA $EL.txt" "$JA/$ZH.txt" "$WE/$WE.txt")

quiet_run() {
    local expect=$1
    shift
    : >"$LOGU"
    bb_start "$SRC/setup.exe" "$@" "/LOGFILE:$LOGW"
    bb_expect_exit "$expect" 120
    cat "$LOGU" >>"$BB_ARTEFACTS/runs.log"
}
log_has() { grep -qF "$1" "$LOGU" || bb_fail "log lacks \"$1\": $(cat "$LOGU")"; }
install() { quiet_run 0 /QUIET "/DIR:$DEST" /STARTMENU:NONE /DESKTOP:NO; }

# Marker files in every guarded folder of the prefix, and a folder of our own that the
# links lead to.
GUARDED=(Personal Desktop AppData "Local AppData" "My Music" "My Pictures" "My Videos" Templates Favorites
    "Start Menu" Programs)
MARKERS=()
for g in "${GUARDED[@]}"; do
    d=$(inst_unix "$(inst_folder "$g")")
    mkdir -p "$d"
    echo keep >"$d/removal-links-marker.txt"
    MARKERS+=("$d/removal-links-marker.txt")
done
PROFILE_U=$(dirname "$(inst_unix "$(inst_folder Personal)")")
WINDIR_U="$DRIVE_C/windows"
PF_U=$(dirname "$DESTU")
for d in "$PROFILE_U" "$WINDIR_U" "$PF_U"; do
    echo keep >"$d/removal-links-marker.txt"
    MARKERS+=("$d/removal-links-marker.txt")
done
TARGET_U="$DRIVE_C/removal-links-target"
rm -rf "$TARGET_U"
mkdir -p "$TARGET_U/sub"
echo keep >"$TARGET_U/victim.txt"
echo keep >"$TARGET_U/sub/deep.txt"
MARKERS+=("$TARGET_U/victim.txt" "$TARGET_U/sub/deep.txt")
forget_markers() {
    local m
    for m in "${MARKERS[@]}"; do rm -f "$m"; done
    rm -rf "$TARGET_U"
}
bb_on_exit forget_markers
markers_intact() {
    local m
    for m in "${MARKERS[@]}"; do
        [ "$(cat "$m" 2>/dev/null)" = keep ] || bb_fail "$1: $m was deleted"
    done
    [ -d "$TARGET_U/sub" ] || bb_fail "$1: a folder behind a link was removed"
    [ -d "$WINDIR_U/system32" ] || bb_fail "$1: the system folder is gone"
}

# Links inside and around the installation folder: to the documents, to a folder of our
# own, to one file; a registered subfolder that is replaced by a link.
plant_links() {
    ln -s "$(inst_unix "$(inst_folder Personal)")" "$DESTU/my documents"
    ln -s "$TARGET_U" "$DESTU/docs/elsewhere"
    ln -s "$TARGET_U/victim.txt" "$DESTU/linked.txt"
}

# 1. Installed: every name arrived exactly and is registered exactly.
install
for f in "${UNICODE_FILES[@]}"; do
    [ -f "$DESTU/$f" ] || bb_fail "installed file $f is missing"
done
# reg shows values in the console's code page; regedit exports them in UTF-16.
bb_reg_export() {
    rm -f "$BB_TMP/export.reg"
    inst_wine wine regedit /E "$(bb_winpath "$BB_TMP/export.reg")" "HKEY_LOCAL_MACHINE\\${REGKEY#HKLM\\}" >/dev/null
    iconv -f UTF-16 -t UTF-8 "$BB_TMP/export.reg" | tr -d '\r'
}
exact=$(bb_reg_export | sed -n 's/^"UninstallFilesUnicode"="\(.*\)"$/\1/p')
[ -n "$exact" ] || bb_fail "no exact file list: $(bb_reg_export)"
for f in "${UNICODE_FILES[@]}"; do
    case "|$exact|" in *"|$f|"*) ;; *) bb_fail "the exact list lacks $f: $exact" ;; esac
done

# 2. Removed quietly without /PURGE, links planted: every registered file is gone, the
# emptied folders too; protected config\settings.ini, the user's own file and the links
# stay, and nothing behind a link is touched.
plant_links
echo mine >"$DESTU/docs/mine.txt"
echo "old run" >"$DESTU/docs/~unz4242-7.tmp"
echo "old run" >"$DESTU/$JA/~unz4242-8.tmp"
echo "not the extractor's" >"$DESTU/~unzip-notes.tmp"
quiet_run 0 -remove "$KEY" /QUIET
log_has "2 temporary files of an interrupted installation removed"
log_has "1 protected files kept"
count=$(sed -n 's/.* \([0-9]*\) of \([0-9]*\) registered files removed.*/\1 \2/p' "$LOGU")
read -r removed listed <<<"$count"
[ -n "$listed" ] && [ "$removed" = "$listed" ] || bb_fail "not every registered file removed: $count"
for f in "${UNICODE_FILES[@]}"; do
    [ ! -e "$DESTU/$f" ] || bb_fail "installed file $f is left"
done
for d in "$JA" "$WE" "docs/$ZH/$EL" "docs/$ZH" data/templates; do
    [ ! -e "$DESTU/$d" ] || bb_fail "the emptied folder $d is left"
done
[ -f "$DESTU/config/settings.ini" ] || bb_fail "the protected config/settings.ini was removed"
[ -f "$DESTU/docs/mine.txt" ] || bb_fail "the user's own file was removed"
[ -f "$DESTU/~unzip-notes.tmp" ] || bb_fail "a file that merely looks like a leftover was removed"
[ ! -e "$DESTU/docs/~unz4242-7.tmp" ] && [ ! -e "$DESTU/$JA" ] || bb_fail "the extractor's leftovers stay"
[ -L "$DESTU/my documents" ] && [ -L "$DESTU/docs/elsewhere" ] && [ -L "$DESTU/linked.txt" ] ||
    bb_fail "a link inside the installation folder went"
markers_intact "removal without /PURGE"
bb_reg_has_key "$REGKEY" && bb_fail "the registration is left"
rm -rf "$DESTU"

# 3. A registered file that became a link, a link as the data folder, links in the
# tree: /PURGE removes the tree around the links and keeps what they lead to. A
# registered file that stays is named and counted (exit code 17 unless a folder was kept).
install
rm "$DESTU/readme.txt"
ln -s "$TARGET_U/victim.txt" "$DESTU/readme.txt"
quiet_run 17 -remove "$KEY" /QUIET
log_has "kept readme.txt: it is a link or lies behind one"
log_has "1 registered files could not be removed"
markers_intact "a registered file that is a link"
[ -L "$DESTU/readme.txt" ] || bb_fail "the link that stood for a registered file went"
rm -rf "$DESTU"

install
plant_links
DATA_U="$DRIVE_C/removal-links-data"
ln -sfn "$(inst_unix "$(inst_folder Personal)")" "$DATA_U"
forget_data() { rm -f "$DATA_U"; }
bb_on_exit forget_data
bb_reg add "$SETTINGS" /v ApplicationDataDir /d 'C:\removal-links-data' /f || bb_fail "cannot set ApplicationDataDir"
quiet_run 7 -remove "$KEY" /QUIET /PURGE
log_has "kept, as it must never be deleted as a whole: C:\\removal-links-data"
markers_intact "/PURGE with links"
[ -L "$DATA_U" ] || bb_fail "the data folder's link went"
# What stays of the installation folder are the links Wine cannot remove as links.
left=$(cd "$DESTU" 2>/dev/null && find . -mindepth 1 ! -type l ! -type d | sort || true)
[ -z "$left" ] || bb_fail "/PURGE left files: $left"
forget_data
rm -rf "$DESTU"

# A data folder that is no link itself but lies behind one: judged by its final path,
# it is the user's documents and is never deleted as a tree.
install
VIA_U="$DRIVE_C/removal-links-via"
ln -sfn "$PROFILE_U" "$VIA_U"
forget_via() { rm -f "$VIA_U"; }
bb_on_exit forget_via
docs_name=$(basename "$(inst_unix "$(inst_folder Personal)")")
bb_reg add "$SETTINGS" /v ApplicationDataDir /d "C:\\removal-links-via\\$docs_name" /f || bb_fail "cannot set ApplicationDataDir"
quiet_run 7 -remove "$KEY" /QUIET /PURGE
log_has "kept, as it must never be deleted as a whole: C:\\removal-links-via\\$docs_name"
markers_intact "/PURGE of a data folder behind a link"
forget_via
rm -rf "$DESTU"

# 4. A killed installation's leftovers are cleared by the next installation: a repair
# is killed while it replaces a large file (a replaced file is written under a temporary
# name beside it), the next installation clears what it left.
BIGSRC="$BB_TMP/bigsrc"
rm -rf "$BIGSRC" "$BB_TMP/bigstage"
cp -r "$SRC" "$BIGSRC"
cp -rp "$STAGE" "$BB_TMP/bigstage"
head -c $((96 * 1024 * 1024)) /dev/urandom >"$BB_TMP/bigstage/big.bin"
"$PACKAGER" --level 0 --product "$BB_TMP/bigstage" "$BIGSRC" >>"$BB_ARTEFACTS/packager.log" 2>&1 ||
    bb_fail "the packager failed: $(cat "$BB_ARTEFACTS/packager.log")"
rm -f "$BIGSRC/custom.fil" "$BB_TMP/bigstage/big.bin"
bb_start "$BIGSRC/setup.exe" /QUIET "/DIR:$DEST" /STARTMENU:NONE /DESKTOP:NO "/LOGFILE:$LOGW"
bb_expect_exit 0 120
bb_start "$BIGSRC/setup.exe" /QUIET "/DIR:$DEST" /STARTMENU:NONE /DESKTOP:NO /REPAIR "/LOGFILE:$LOGW"
# Killed at once, through its own Unix process: a kill through Wine comes too late.
unixpid=
for _ in $(seq 300); do
    # The program itself, not its launcher: its first argument is its path.
    for f in $(grep -lsaiF 'bigsrc\setup.exe' /proc/[0-9]*/cmdline || true); do
        case "$(tr '\0' '\n' <"$f" 2>/dev/null | head -1)" in
        *[Bb]igsrc\\setup.exe) unixpid=${f#/proc/} unixpid=${unixpid%/cmdline} ;;
        esac
    done
    [ -n "$unixpid" ] && break
    sleep 0.02
done
killed=
for _ in $(seq 1000); do
    # Only the large file's temporary file grows past 16 MB: it is then mid-write.
    if [ -n "$(find "$DESTU" -maxdepth 1 -name '~unz*.tmp' -size +16M 2>/dev/null)" ]; then
        if [ -n "$unixpid" ]; then kill -KILL "$unixpid" 2>/dev/null && killed=1; fi
        [ -n "$killed" ] || bb_kill_winpid "$BB_WINPID"
        killed=1
        break
    fi
    sleep 0.01
done
# The launcher reports no exit code for a process killed under it; it ends too.
for _ in $(seq 600); do
    kill -0 "$BB_PID" 2>/dev/null || break
    sleep 0.1
done
wait "$BB_PID" 2>/dev/null || true
[ -n "$killed" ] || bb_fail "the installation ended before it could be killed"
[ -n "$(find "$DESTU" -maxdepth 1 -name '~unz*.tmp')" ] || bb_fail "the killed installation left no temporary file"
rm -rf "$BIGSRC"
quiet_run 0 /QUIET "/DIR:$DEST" /STARTMENU:NONE /DESKTOP:NO /REPAIR
[ -z "$(find "$DESTU" -name '~unz*')" ] || bb_fail "the installation left the killed one's temporary files"
quiet_run 0 -remove "$KEY" /QUIET
rm -rf "$DESTU"

# The same, with leftovers in subfolders and in the removal's way.
mkdir -p "$DESTU/docs/$ZH"
echo "killed" >"$DESTU/~unz999-1.tmp"
echo "killed" >"$DESTU/docs/$ZH/~unz999-2.TMP"
install
[ ! -e "$DESTU/~unz999-1.tmp" ] && [ ! -e "$DESTU/docs/$ZH/~unz999-2.TMP" ] ||
    bb_fail "the installation left the earlier leftovers"
find "$DESTU" -iname '~unz*' | grep -q . && bb_fail "temporary files remain: $(find "$DESTU" -iname '~unz*')"

# 5. The wizard: remove-all with a link to the documents inside the folder and a
# protected file; the last page names what stayed, the documents stay whole.
inst_cfg ProtectedFiles ""
quiet_run 0 /QUIET "/DIR:$DEST" /STARTMENU:NONE /DESKTOP:NO /REPAIR
ln -s "$(inst_unix "$(inst_folder Personal)")" "$DESTU/my documents"
ln -s "$TARGET_U" "$DESTU/docs/elsewhere"
bb_start "$SRC/setup.exe" -remove "$KEY" -final
CAPTION=(--class "#32770" --title "Sample Editor Uninstall")
bb_drive wait-window "${CAPTION[@]}" --timeout 30000 click --id 10781 >/dev/null
bb_drive click "${CAPTION[@]}" --id 222 click --id 10781 >/dev/null
bb_assert_contains "$(bb_drive msgbox --pid "$BB_WINPID" --answer yes)" "will be deleted" "remove-all question"
bb_assert_contains "$(bb_drive msgbox --pid "$BB_WINPID" --answer no)" "why you are removing" "feedback question"
bb_drive state "${CAPTION[@]}" --id 2 --expect "enabled=1" --timeout 30000 \
    state --id 202 --expect "visible=1" >/dev/null
bb_screenshot wizard-done
bb_drive click "${CAPTION[@]}" --id 2 >/dev/null
bb_expect_exit 0 60
markers_intact "the wizard's remove-all"
for f in "${UNICODE_FILES[@]}"; do
    [ ! -e "$DESTU/$f" ] || bb_fail "installed file $f is left after the wizard"
done
left=$(cd "$DESTU" 2>/dev/null && find . -mindepth 1 ! -type l ! -type d | sort || true)
[ -z "$left" ] || bb_fail "the wizard's remove-all left files: $left"
bb_reg_has_key "$REGKEY" && bb_fail "the registration is left after the wizard"
rm -rf "$DESTU"

# 6. The wizard without remove-all, a registered file replaced by a link: the last page
# says which file stayed and how many.
install
rm "$DESTU/readme.txt"
ln -s "$TARGET_U/victim.txt" "$DESTU/readme.txt"
bb_start "$SRC/setup.exe" -remove "$KEY" -final
bb_drive wait-window "${CAPTION[@]}" --timeout 30000 click --id 10781 >/dev/null
bb_drive state "${CAPTION[@]}" --id 221 --expect "checked=1" click --id 10781 >/dev/null
bb_drive state "${CAPTION[@]}" --id 2 --expect "enabled=1" --timeout 30000 \
    state --id 202 --expect "visible=1" text --id 202 --expect-has "could not be removed" \
    text --id 202 --expect-has "(1): readme.txt" >/dev/null
bb_screenshot wizard-kept
bb_drive click "${CAPTION[@]}" --id 2 >/dev/null
bb_expect_exit 0 60
markers_intact "the wizard with a file kept"
[ -L "$DESTU/readme.txt" ] || bb_fail "the link that stood for a registered file went"
rm -rf "$DESTU"

# 7. Without any link and without protected files, the emptied installation folder goes.
quiet_run 0 /QUIET "/DIR:$DEST" /STARTMENU:NONE /DESKTOP:NO
quiet_run 0 -remove "$KEY" /QUIET
[ ! -e "$DESTU" ] || bb_fail "the emptied installation folder is left: $(find "$DESTU")"
markers_intact "the last removal"
bb_assert_no_processes
echo "PASS"
