#!/bin/bash
# Installer variants, each a fresh installation of the sample product: all users' Start
# menu (Hungarian); no Start menu but the desktop link, with "NoCopyComplete" moving on by
# itself (English); an archive that fails half-way, where the retry question's No puts
# the folder back as it was, with no registration (German).
# Usage: install_variants_test.sh BIN_DIR (setup.exe, linkprobe.exe, sample/)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bb_init "$1"
. "$(dirname "$0")/install_lib.sh"

DEST='C:\bbtest\Sample Editor variants'
inst_prepare variants ArvexSampleVariants "Sample Editor Variants" " V"
inst_cfg DesktopIcon 2
bb_on_exit inst_forget
DESTU=$(inst_unix "$DEST")
REGKEY="$UNINSTALL_ROOT\\$KEY"

# Welcome, licence and destination of a fresh installation, in any language.
to_copy_page() {
    # Hungarian texts need a Central European ANSI code page; a locale of the test's own
    # gives Wine that and keeps file names in UTF-8.
    if [ "$1" = HUNGARIAN ]; then
        mkdir -p "$BB_TMP/locale"
        [ -d "$BB_TMP/locale/hu_HU.UTF-8" ] || localedef -i hu_HU -f UTF-8 "$BB_TMP/locale/hu_HU.UTF-8" >/dev/null 2>&1 ||
            bb_fail "no Hungarian locale"
        LOCPATH="$BB_TMP/locale" LC_ALL=hu_HU.UTF-8 inst_start "/LANG:$1"
    else
        inst_start "/LANG:$1"
    fi
    inst_state 221 "checked=1 enabled=1"
    inst_next
    inst_click 241
    inst_next
    bb_drive settext --pid "$BB_WINPID" "${FRAME[@]}" --id 201 --text "$DEST" >/dev/null
    inst_next
}

# --- All users' Start menu, without the offered desktop link.
to_copy_page HUNGARIAN
inst_state 10781 "enabled=1"
bb_screenshot hungarian-4-copy
inst_next
inst_state 222 "enabled=1"
inst_click 222
inst_click 241
inst_state 241 "checked=0"
bb_screenshot hungarian-5-shortcuts
inst_next
bb_screenshot hungarian-6-advert
inst_next
inst_state 2 "enabled=1"
bb_screenshot hungarian-7-finish
inst_finish "$(printf 'A(z) Sample Editor telepítése sikeresen befejeződött.')" "$MENU" hungarian
common="$(inst_common_folder 'Common Programs')\\$MENU"
bb_assert_eq "$common" "$(inst_reg "$REGKEY" UninstallStartmenu)" "all users' folder"
bb_assert_eq "Read me V|Sample Editor V|Sample Editor eltávolítása|Sample Editor on the web V" "$(inst_names "$(inst_unix "$common")")" "all users' folder"
inst_link "$common\\Sample Editor V.lnk" "$DEST\\sample.exe" '/notes "My notes"' "$DEST" "$DEST\\sample.exe:0" "Sample Editor V"
# The "#" entry goes to the desktop whatever the box says; the offered one does not.
bb_assert_eq "Quick note V" "$(inst_reg "$REGKEY" UninstallDesktopFiles)" "desktop list"
[ ! -e "$(inst_unix "$(inst_folder Desktop)")/Sample Editor V.LNK" ] || bb_fail "unchecked desktop link was made"
[ ! -e "$(inst_unix "$(inst_folder Programs)")/$MENU" ] || bb_fail "the current user's folder was made as well"

# --- No Start menu, the desktop link, and a copy page that moves on by itself.
inst_forget
inst_cfg NoCopyComplete 1
to_copy_page ENGL
inst_page "Start menu and desktop"
inst_click 223
inst_state 241 "checked=1"
bb_screenshot nomenu-5-shortcuts
inst_next
inst_page "More from the maker"
inst_next
inst_page "Setup complete"
inst_finish "Sample Editor has been installed successfully." "" nomenu
desktop=$(inst_folder Desktop)
inst_link "$desktop\\Sample Editor V.lnk" "$DEST\\sample.exe" '/notes "My notes"' "$DEST" ":0" "Sample Editor V"
bb_assert_eq "Sample Editor V" "$(inst_reg "$REGKEY" UninstallDesktopFiles)" "desktop list without a Start menu"
inst_reg "$REGKEY" UninstallStartmenu >/dev/null && bb_fail "UninstallStartmenu written without Start-menu entries"
inst_reg "$REGKEY" UninstallStartmenuFiles >/dev/null && bb_fail "UninstallStartmenuFiles written without Start-menu entries"
[ ! -e "$(inst_unix "$(inst_folder Programs)")/$MENU" ] || bb_fail "a Start-menu folder was made"
[ ! -e "$(inst_unix "$desktop")/Quick note V.LNK" ] || bb_fail "a Start-menu entry's desktop link was made without the Start menu"

# --- An archive whose second entry is damaged: the retry question, Yes, then No.
inst_forget
inst_cfg NoCopyComplete 0
/usr/bin/python3 - "$SRC/setup.fil" <<'PY'
import sys, zipfile
path = sys.argv[1]
with zipfile.ZipFile(path, 'w', zipfile.ZIP_STORED) as z:
    z.writestr('first.txt', 'extracted before the damage\n')
    z.writestr('broken.txt', 'x' * 4000)
    z.writestr('third.txt', 'never reached\n')
data = bytearray(open(path, 'rb').read())
at = data.find(b'x' * 4000)
data[at + 2000] ^= 0x55
open(path, 'wb').write(bytes(data))
PY
rm -f "$SRC/custom.fil"
to_copy_page GER
question() {
    bb_drive wait-window --pid "$BB_WINPID" --class '#32770' --title-has Arvex >/dev/null
    bb_assert_contains "$(bb_drive msgbox --pid "$BB_WINPID" --answer "$1" | tr -d '\r')" "broken.txt" "retry question"
}
bb_drive wait-window --pid "$BB_WINPID" --class '#32770' --title-has Arvex >/dev/null
bb_screenshot german-4-retry
# The close box while the copy runs does nothing: had it ended the page, the page would
# run again, with a second copy, once this one is over.
bb_drive close --pid "$BB_WINPID" "${FRAME[@]}" >/dev/null
question yes
question no
inst_state 10780 "enabled=1"
sleep 2
bb_drive page --pid "$BB_WINPID" "${FRAME[@]}" --expect 2004 >/dev/null
[ -z "$(bb_try list-windows --pid "$BB_WINPID" --class '#32770' --title-has Arvex)" ] ||
    bb_fail "the copy ran again after the close box"
inst_state 2 "enabled=1"
inst_state 10781 "enabled=0"
bb_screenshot german-4-given-up
[ ! -e "$DESTU/first.txt" ] || bb_fail "the file before the damaged one stayed after giving up"
[ ! -e "$DESTU/broken.txt" ] || bb_fail "the damaged file was left in place"
[ ! -e "$DESTU/third.txt" ] || bb_fail "extraction went on after No"
[ ! -e "$DESTU" ] || bb_fail "the folder that the failed run made stayed: $(ls -A "$DESTU")"
inst_wine wine reg query "$REGKEY" >/dev/null && bb_fail "a registration was written after giving up"
inst_click 2
bb_drive msgbox --pid "$BB_WINPID" --answer no >/dev/null
bb_expect_exit 0 120
inst_wine wine reg query "$REGKEY" >/dev/null && bb_fail "a registration exists after cancelling"

bb_assert_no_processes
