#!/bin/bash
# The installer's first pages with an earlier installation in the real registry (same,
# older and newer version), the licence gate against Enter, printing the licence, the
# folder picker, long and trailing-backslash destinations, and Cancel answered Yes.
# Usage: setup_nav_test.sh BIN_DIR
set -euo pipefail
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/setup_lib.sh"
bb_init "$1"
bb_quiet_locale

run="$BB_TMP/run"
setup_prepare "$run"
key=ArvexNavTest
setup_cfg "$run" IniKey $key
setup_cfg "$run" NoFinalPopup 1
old="$BB_TMP/old install"
mkdir -p "$old"
forget_key() { setup_uninstall_key $key; }
bb_on_exit forget_key

# Ends the running setup through Cancel and No.
give_up() {
    setup_click 2
    bb_drive msgbox --pid "$BB_WINPID" --answer no >/dev/null
    bb_expect_exit 0
}

# Same version: repair chosen, update disabled; the licence page is skipped both ways
# and the destination is the earlier folder, fixed.
setup_uninstall_key $key "$(bb_winpath "$old")" 2.5
setup_run "$run" english
setup_page 2001
bb_assert_contains "$(setup_state 222)" "enabled=1 visible=1 checked=1" "same version: repair"
bb_assert_contains "$(setup_state 223)" "enabled=0" "same version: no update"
bb_assert_contains "$(setup_state 221)" "enabled=1 visible=1 checked=0" "same version: new installation offered"
bb_screenshot welcome-same-version
setup_click 10781
setup_page 2002
bb_assert_eq "$(bb_winpath "$old")" "$(setup_text 201)" "earlier folder"
bb_assert_contains "$(setup_state 201)" "enabled=0" "destination fixed"
bb_assert_contains "$(setup_state 101 Button)" "enabled=0" "picker fixed"
bb_screenshot destination-fixed
setup_click 10780
setup_page 2001
# Back to a new installation: the licence page is shown again.
setup_click 221
setup_click 10781
setup_page 2003
give_up

# Older version: update chosen, repair disabled, licence shown, destination fixed.
setup_uninstall_key $key "$(bb_winpath "$old")" 2.0
setup_run "$run" german
setup_page 2001
bb_assert_contains "$(setup_state 223)" "enabled=1 visible=1 checked=1" "older version: update"
bb_assert_contains "$(setup_state 222)" "enabled=0" "older version: no repair"
bb_screenshot welcome-older-version-german
setup_click 10781
setup_page 2003
# Enter before the box is checked does nothing; afterwards it is Next.
bb_drive key --pid "$BB_WINPID" --title "$SETUP_CAPTION" --vk RETURN >/dev/null
sleep 0.5
setup_page 2003
setup_click 241
bb_drive key --pid "$BB_WINPID" --title "$SETUP_CAPTION" --vk RETURN >/dev/null
setup_page 2002
bb_assert_eq "$(bb_winpath "$old")" "$(setup_text 201)" "update goes to the earlier folder"
bb_assert_contains "$(setup_state 201)" "enabled=0" "update destination fixed"
give_up

# Installed 10.0, offered 9.5: the installed version is newer, not older (numbers, not
# text): both choices stay open and the choice stays a new installation.
setup_cfg "$run" AppVersion 9.5
setup_uninstall_key $key "$(bb_winpath "$old")" 10.0
setup_run "$run" english
setup_page 2001
bb_assert_contains "$(setup_state 221)" "checked=1" "newer installed: new installation"
bb_assert_contains "$(setup_state 222)" "enabled=1 visible=1 checked=0" "newer installed: repair offered"
bb_assert_contains "$(setup_state 223)" "enabled=1 visible=1 checked=0" "newer installed: update offered"
give_up
setup_cfg "$run" AppVersion 2.5

# No earlier installation, a destination longer than the old 64 characters from setup.cfg.
setup_uninstall_key $key
long='C:\Program Files\Arvex Products\Sample Editor Professional Edition\Version 2.5\Application'
setup_cfg "$run" InstallPath "*${long//\\/\\\\}"
rm -f "$run/logit.log"
setup_run "$run" english /LOGIT
setup_page 2001
setup_click 10781
setup_page 2003

# The licence prints on the real printer queue, in one job named ORDER.
if lpstat -p PDF >/dev/null 2>&1; then
    outdir="$HOME/PDF"
    mkdir -p "$outdir"
    before=$(ls "$outdir" 2>/dev/null | sort)
    setup_click 101
    bb_drive wait-window --pid "$BB_WINPID" --class '#32770' --title Print >/dev/null
    bb_drive click --pid "$BB_WINPID" --title Print --id 1 --ctl-class Button >/dev/null
    pdf=
    for i in $(seq 300); do
        pdf=$(comm -13 <(echo "$before") <(ls "$outdir" | sort) | grep -i 'ORDER.*\.pdf$' | head -1 || true)
        [ -n "$pdf" ] && pdfinfo "$outdir/$pdf" >/dev/null 2>&1 && break
        pdf=
        sleep 0.2
    done
    [ -n "$pdf" ] || bb_fail "no PDF of the licence in $outdir"
    cp "$outdir/$pdf" "$BB_ARTEFACTS/licence.pdf"
    text=$(pdftotext -layout "$outdir/$pdf" - | tr -s ' ')
    bb_assert_contains "$text" "SAMPLE EDITOR LICENCE (ENGLISH FILE)" "printed licence"
    bb_assert_contains "$text" "This is the licence agreement of Sample Editor 2.5, read from LICENSE.TXT." "printed line"
else
    bb_fail "no CUPS queue PDF: start it with tools/cups-queue.sh before wine_start"
fi

setup_click 241
setup_click 10781
setup_page 2002
bb_assert_eq "$long" "$(setup_text 201)" "long destination kept whole"
# Typed longer still: nothing is cut.
longer="$long\\Sub folder with a long name\\And another one"
bb_drive settext --pid "$BB_WINPID" --title "$SETUP_CAPTION" --id 201 --text "$longer\\" >/dev/null
bb_assert_eq "$longer\\" "$(setup_text 201)" "typed long destination"
# On Next one trailing backslash goes, the rest stays.
setup_click 10781
setup_past_copy
bb_screenshot finish-placeholder
# Cancel on the last page finishes the wizard.
setup_click 2
bb_expect_exit 0
/usr/bin/python3 -c 'import sys; lines = open(sys.argv[1], encoding="latin-1").read().splitlines(); sys.exit(not any(l.endswith("Destination: " + sys.argv[2]) for l in lines))' \
    "$run/logit.log" "$longer" || bb_fail "destination in the log: $(grep Destination "$run/logit.log")"
grep -qF "Install: wizard result 1" "$run/logit.log" || bb_fail "wizard result 1 not logged"
setup_cfg "$run" InstallPath 'Arvex\\Sample Editor'

# The folder picker fills the destination; Cancel answered Yes keeps the wizard going.
# The run before registered an installation: this one is new again.
setup_uninstall_key $key
setup_run "$run" english
setup_page 2001
setup_click 10781
setup_page 2003
setup_click 241
setup_click 10781
setup_page 2002
# Typing stops at 64 characters (a longer folder given by setup.cfg, an earlier
# installation or the picker is kept whole, above).
sixtythree='C:\Program Files\Arvex Products\Sample Editor\Application files'
bb_drive settext --pid "$BB_WINPID" --title "$SETUP_CAPTION" --id 201 --text "$sixtythree" \
    key --id 201 --vk END key --id 201 --vk X text --id 201 --expect "${sixtythree}x" \
    key --id 201 --vk Y key --id 201 --vk BACK text --id 201 --expect "$sixtythree" >/dev/null
bb_drive settext --pid "$BB_WINPID" --title "$SETUP_CAPTION" --id 201 --text 'C:\windows\system32' >/dev/null
setup_click 101
bb_drive text --pid "$BB_WINPID" --id 14149 --expect system32 >/dev/null
bb_screenshot folder-picker
bb_drive click --pid "$BB_WINPID" --id 1 --ctl-class Button >/dev/null
bb_drive text --pid "$BB_WINPID" --title "$SETUP_CAPTION" --id 201 --expect 'C:\windows\system32' >/dev/null
setup_click 2
bb_assert_contains "$(bb_drive msgbox --pid "$BB_WINPID" --answer yes | tr -d '\r')" "Do you want to continue the installation?" "cancel question"
setup_page 2002
bb_assert_eq 'C:\windows\system32' "$(setup_text 201)" "destination kept after Cancel, Yes"
# The close box shows the same page again, with what the user entered.
bb_drive close --pid "$BB_WINPID" --title "$SETUP_CAPTION" >/dev/null
setup_page 2002
bb_assert_eq 'C:\windows\system32' "$(setup_text 201)" "destination kept after the close box"
give_up
bb_assert_no_processes
