#!/bin/bash
# The sample product as one program: built by the packager from a setup folder, copied
# alone into an empty folder and run there, quiet and through the wizard; the product
# installed byte for byte with its registration and links, the plain setup.exe as its
# uninstaller, nothing left below TEMP; the registered removal after the file is gone. A
# changed byte anywhere in the payload, or a cut download, is refused before anything
# is placed. Signed with a code-signing certificate of the test's own CA: every signature
# (the file, the installed setup.exe and libraries) checked with osslsigncode.
# Usage: singlefile_test.sh BIN_DIR PACKAGER PRODUCT_DIR CUSTOM_DIR HOOK_DLL
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bb_init "$1"
PACKAGER=$2
PRODUCT=$3
CUSTOM=$4
HOOKDLL=$5
. "$(dirname "$0")/install_lib.sh"

DEST='C:\bbtest\Sample Editor single'
inst_prepare single ArvexSampleSingle "Sample Editor SF" " SF"
inst_cfg DesktopIcon 1
bb_on_exit inst_forget
DESTU=$(inst_unix "$DEST")
REGKEY="$UNINSTALL_ROOT\\$KEY"
LOGU="$BB_TMP/single.log"
LOGW=$(bb_winpath "$LOGU")
TEMPU=$(inst_unix "$(inst_wine wine cmd /c echo %TEMP%)")
PROGRAMS=(setup.exe setupenglish.dll setupgerman.dll setupfrench.dll setuphungarian.dll)

quiet_run() {
    local expect=$1 prog=$2
    shift 2
    : >"$LOGU"
    bb_start "$prog" "$@" "/LOGFILE:$LOGW"
    bb_expect_exit "$expect" 120
    cat "$LOGU" >>"$BB_ARTEFACTS/runs.log"
}
log_has() { grep -qF "$1" "$LOGU" || bb_fail "log lacks \"$1\": $(cat "$LOGU")"; }
# The private folders this test's runs made below TEMP are all gone again.
no_private_folders() {
    local left
    left=$(find "$TEMPU" -maxdepth 1 -name 'ArvexSetup-*' -newer "$BB_TMP/started" 2>/dev/null || true)
    [ -z "$left" ] || bb_fail "private folders left below TEMP: $left"
}
# alone FILE NAME: FILE copied alone into a new empty folder; prints the copy's path.
alone() {
    local dir
    dir=$(mktemp -d "$BB_TMP/alone.XXXXXX")
    cp "$1" "$dir/$2"
    echo "$dir/$2"
}
# Removes the installation by its registered quiet command, with the single file gone.
remove_registered() {
    local cmd exe key
    cmd=$(inst_reg "$REGKEY" QuietUninstallString)
    exe=$(sed -n 's/^"\([^"]*\)".*/\1/p' <<<"$cmd")
    key=$(sed -n 's/^"[^"]*" -remove "\([^"]*\)" \/QUIET$/\1/p' <<<"$cmd")
    bb_assert_eq "$KEY" "$key" "key in the quiet uninstall command"
    quiet_run 0 "$exe" -remove "$key" /QUIET
    log_has "registration removed"
    bb_reg_has_key "$REGKEY" && bb_fail "the registration is left"
    [ ! -e "$DESTU/sample.exe" ] || bb_fail "sample.exe is left after the removal"
    local aside
    aside=$(tr -d '\r' <"$LOGU" | sed -n 's/.*were moved to \(.*\); they go at the next restart$/\1/p')
    [ -z "$aside" ] || rm -rf "$(inst_unix "$aside")"
    rm -rf "$DESTU"
}
touch "$BB_TMP/started"

# The single file, from the test's copy of the setup folder.
SINGLE="$BB_TMP/SampleSF.exe"
"$PACKAGER" --strict --product "$PRODUCT" --custom "$CUSTOM" --single-file "$SINGLE" "$SRC" \
    >"$BB_ARTEFACTS/packager.out" 2>&1 || bb_fail "packager: $(cat "$BB_ARTEFACTS/packager.out")"
size=$(stat -c %s "$SINGLE")
echo "single file: $size bytes, setup.exe $(stat -c %s "$SRC/setup.exe") bytes" >>"$BB_ARTEFACTS/sizes.txt"
[ "$size" -le 1200000 ] || bb_fail "the sample's single file has $size bytes, more than 1.2 MB"

# --- Quiet, from the file alone in an empty folder.
EXE=$(alone "$SINGLE" SampleSF.exe)
quiet_run 0 "$EXE" /QUIET "/DIR:$DEST" /STARTMENU:USER /DESKTOP:YES
log_has "new installation"
log_has "product Sample Editor 2.5 from "
log_has "exit code 0 (done)"
inst_check_tree "$SRC/setup.fil" "$DESTU" install.tmp
inst_check_tree "$SRC/custom.fil" "$DESTU"
# The uninstaller is the plain setup.exe, without the payload, and the libraries as shipped.
for f in "${PROGRAMS[@]}"; do
    cmp -s "$SRC/$f" "$DESTU/$f" || bb_fail "$f in the destination differs from the setup folder's"
done
bb_assert_eq "SampleSF.exe" "$(ls "$(dirname "$EXE")")" "what lies beside the single file"
no_private_folders
programs=$(inst_folder Programs)
menu="$programs\\$MENU"
while IFS='=' read -r name value; do
    bb_assert_eq "$value" "$(inst_reg "$REGKEY" "$name")" "registry value $name"
done <<VALUES
DisplayVersion=2.5
UninstallString="$DEST\\Setup.exe" -remove "$KEY"
UninstallPath=$DEST
UninstallStartmenu=$menu
VALUES
inst_link "$menu\\Sample Editor SF.lnk" "$DEST\\sample.exe" '/notes "My notes"' "$DEST" "$DEST\\sample.exe:0" "Sample Editor SF"
inst_link "$menu\\Uninstall Sample Editor.lnk" "$DEST\\setup.exe" "-remove $KEY" "$DEST" "$DEST\\setup.exe:1" "Uninstall Sample Editor"
rm -f "$EXE"
remove_registered
no_private_folders

# --- A setup hook inside the single file: loaded from the private folder, called at its
# stages, and gone with the folder.
HOOKED="$BB_TMP/hooked"
cp -rp "$SRC" "$HOOKED"
cp "$HOOKDLL" "$HOOKED/SETUPHOOK.dll"
"$PACKAGER" --product "$PRODUCT" --custom "$CUSTOM" --single-file "$BB_TMP/SampleHook.exe" "$HOOKED" \
    >"$BB_ARTEFACTS/packager-hook.out" 2>&1 || bb_fail "packager: $(cat "$BB_ARTEFACTS/packager-hook.out")"
EXE=$(alone "$BB_TMP/SampleHook.exe" SampleHook.exe)
HOOKLOG="$BB_TMP/hook.log"
export SETUPHOOK_LOG="$(bb_winpath "$HOOKLOG")"
quiet_run 0 "$EXE" /QUIET "/DIR:$DEST" /STARTMENU:NONE
unset SETUPHOOK_LOG
cp "$HOOKLOG" "$BB_ARTEFACTS/hook.log"
grep -qxF "old 7 $DEST" <(tr -d '\r' <"$HOOKLOG") || bb_fail "the hook's stage 7 call is missing: $(cat "$HOOKLOG")"
grep -q "^new 6 " "$HOOKLOG" || bb_fail "the hook's stage 6 call is missing: $(cat "$HOOKLOG")"
no_private_folders
rm -f "$EXE"
remove_registered

# --- Through the wizard, from another empty folder.
EXE=$(alone "$SINGLE" SampleSF.exe)
bb_start "$EXE" /LANG:ENGL
inst_page "Welcome to Sample Editor 2.5"
bb_screenshot wizard-1-welcome
inst_next
inst_page "Licence agreement"
inst_click 241
inst_next
inst_page "Destination folder"
bb_drive settext --pid "$BB_WINPID" "${FRAME[@]}" --id 201 --text "$DEST" >/dev/null
inst_next
inst_page "Installing"
inst_copied "All files have been copied. Click Next to continue."
bb_screenshot wizard-4-copy
inst_next
inst_page "Start menu and desktop"
inst_next
inst_page "More from the maker"
inst_next
inst_page "Setup complete"
bb_screenshot wizard-7-finish
inst_finish "Sample Editor has been installed successfully." "$MENU" wizard
inst_check_tree "$SRC/setup.fil" "$DESTU" install.tmp
inst_check_tree "$SRC/custom.fil" "$DESTU"
for f in "${PROGRAMS[@]}"; do
    cmp -s "$SRC/$f" "$DESTU/$f" || bb_fail "$f in the destination differs from the setup folder's (wizard)"
done
bb_assert_eq "\"$DEST\\Setup.exe\" -remove \"$KEY\"" "$(inst_reg "$REGKEY" UninstallString)" "UninstallString (wizard)"
no_private_folders
rm -f "$EXE"
remove_registered

# --- A changed byte anywhere in the payload, or a cut download: refused, nothing placed.
read -r start paysize < <(/usr/bin/python3 - "$SINGLE" <<'PY'
import struct, sys
d = open(sys.argv[1], 'rb').read()
start, size = struct.unpack('<QQ', d[-56:-40])
print(start, size)
PY
)
damage() {  # damage OFFSET NAME: a copy of the single file with the byte at OFFSET changed
    /usr/bin/python3 - "$SINGLE" "$BB_TMP/$2" "$1" <<'PY'
import sys
d = bytearray(open(sys.argv[1], 'rb').read())
d[int(sys.argv[3])] ^= 0x01
open(sys.argv[2], 'wb').write(d)
PY
}
total=$(stat -c %s "$SINGLE")
for spot in "directory:$((start + 20))" "setup.cfg-or-library:$((start + paysize / 3))" \
    "setup.fil:$((start + paysize - 400))" "recorded-checksum:$((total - 30))"; do
    name=${spot%%:*}
    damage "${spot#*:}" "damaged-$name.exe"
    EXE=$(alone "$BB_TMP/damaged-$name.exe" SampleSF.exe)
    quiet_run 15 "$EXE" /QUIET "/DIR:$DEST"
    log_has "does not match its SHA-256 checksum"
    log_has "exit code 15 (installer damaged)"
    [ ! -e "$DESTU" ] || bb_fail "a damaged single file ($name) installed something"
    bb_reg_has_key "$REGKEY" && bb_fail "a damaged single file ($name) registered the product"
    no_private_folders
done
head -c $((total - 5000)) "$SINGLE" >"$BB_TMP/cut.exe"
EXE=$(alone "$BB_TMP/cut.exe" SampleSF.exe)
quiet_run 15 "$EXE" /QUIET "/DIR:$DEST"
log_has "the data behind the program is no payload"
[ ! -e "$DESTU" ] || bb_fail "a cut single file installed something"
# The wizard says so in a box, in the user's language, and installs nothing either.
EXE=$(alone "$BB_TMP/damaged-setup.fil.exe" SampleSF.exe)
bb_start "$EXE" /LANG:ENGL
bb_drive wait-window --pid "$BB_WINPID" --class "#32770" --timeout 60000 >/dev/null
bb_screenshot damaged-box
text=$(bb_msgbox ok | tr -d '\r')
bb_assert_contains "$text" "This installer is damaged" "box of a damaged single file"
bb_expect_exit 15
bb_start "$EXE" /LANG:GER
bb_assert_contains "$(bb_msgbox ok | tr -d '\r')" "Installationsprogramm ist beschädigt" "German box"
bb_expect_exit 15
[ ! -e "$DESTU" ] || bb_fail "the wizard of a damaged single file installed something"
no_private_folders

# --- Signed with a code-signing certificate of the test's own CA.
PKI="$BB_TMP/pki"
mkdir -p "$PKI"
(
    cd "$PKI"
    openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 30 -subj "/CN=Arvex Test CA" \
        -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign
    openssl req -newkey rsa:2048 -nodes -keyout sign.key -out sign.csr -subj "/CN=Arvex Test Signing"
    printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >ext.cnf
    openssl x509 -req -in sign.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out sign.pem -days 30 -extfile ext.cnf
    printf 'sesame\n' >password.txt
    openssl pkcs12 -export -inkey sign.key -in sign.pem -certfile ca.pem -out sign.pfx -passout pass:sesame
) >"$BB_ARTEFACTS/pki.out" 2>&1 || bb_fail "openssl: $(cat "$BB_ARTEFACTS/pki.out")"
verify() {
    osslsigncode verify -CAfile "$PKI/ca.pem" -in "$1" >"$BB_TMP/verify.out" 2>&1 ||
        bb_fail "signature of $1 does not verify: $(cat "$BB_TMP/verify.out")"
    grep -q "Signature verification: ok" "$BB_TMP/verify.out" || bb_fail "osslsigncode: $(cat "$BB_TMP/verify.out")"
}
SIGNED="$BB_TMP/SampleSigned.exe"
"$PACKAGER" --strict --product "$PRODUCT" --custom "$CUSTOM" --single-file "$SIGNED" \
    --sign "$PKI/sign.pfx" --sign-password-file "$PKI/password.txt" "$SRC" \
    >"$BB_ARTEFACTS/packager-signed.out" 2>&1 || bb_fail "packager --sign: $(cat "$BB_ARTEFACTS/packager-signed.out")"
verify "$SIGNED"
# A wrong password signs nothing and says so.
printf 'wrong\n' >"$PKI/wrong.txt"
rc=0
"$PACKAGER" --product "$PRODUCT" --custom "$CUSTOM" --single-file "$BB_TMP/never.exe" \
    --sign "$PKI/sign.pfx" --sign-password-file "$PKI/wrong.txt" "$SRC" >"$BB_TMP/wrong.out" 2>&1 || rc=$?
bb_assert_eq 4 "$rc" "packager exit code with a wrong password"
[ ! -e "$BB_TMP/never.exe" ] || bb_fail "a failed signing wrote the single file"
EXE=$(alone "$SIGNED" SampleSigned.exe)
quiet_run 0 "$EXE" /QUIET "/DIR:$DEST" /STARTMENU:NONE
log_has "exit code 0 (done)"
inst_check_tree "$SRC/setup.fil" "$DESTU" install.tmp
for f in "${PROGRAMS[@]}"; do
    verify "$DESTU/$f"
done
no_private_folders
# Signed, the payload is still checked: a changed byte is refused.
/usr/bin/python3 - "$SIGNED" "$BB_TMP/signed-damaged.exe" <<'PY'
import struct, sys
d = bytearray(open(sys.argv[1], 'rb').read())
pe = struct.unpack('<I', d[60:64])[0]
cert = struct.unpack('<I', d[pe + 24 + 128:pe + 24 + 132])[0]
start = struct.unpack('<Q', d[cert - 56:cert - 48])[0]
d[(start + cert) // 2] ^= 0x01
open(sys.argv[2], 'wb').write(d)
PY
rm -f "$EXE"
remove_registered
EXE=$(alone "$BB_TMP/signed-damaged.exe" SampleSigned.exe)
quiet_run 15 "$EXE" /QUIET "/DIR:$DEST"
log_has "does not match its SHA-256 checksum"
[ ! -e "$DESTU" ] || bb_fail "a damaged signed single file installed something"
no_private_folders
echo "PASS"
