#!/bin/bash
# The notice: shown until it is closed with "do not show this window again" checked; the
# choice lands in the real registry under HKCU\Software\Arvex\<key> (Software\Dravo for
# the partner product). English and German.
# Usage: winmisc_notice_test.sh BIN_DIR
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bb_init "$1"

key="WinmiscNotice-$$"
regkey="HKCU\\Software\\Arvex\\$key"
value=DontShowAgainSrvCtrl
text='The service controller starts and stops the served program.\n\nClose this window to go on.'
text_de='Die Dienststeuerung startet und beendet das Programm des Dienstes.\n\nDas Fenster kann jetzt geschlossen werden.'
run="$BB_TMP/run"
mkdir -p "$run"
cp "$BB_BIN/winmiscdemo.exe" "$BB_BIN"/setup*.dll "$run/"

reg_value() { bb_reg_value "$regkey" "$value" || true; }
cleanup_key() { bb_reg_delete "$regkey"; }
cleanup_key

# show_notice WANT_SHOWN [LANG]: runs the demo; a shown notice stays on the screen.
show_notice() {
    rm -f "$run/result.txt"
    if [ -n "${2:-}" ]; then
        bb_start "$run/winmiscdemo.exe" notice "$key" "$value" "$text_de" "/LANG:$2"
    else
        bb_start "$run/winmiscdemo.exe" notice "$key" "$value" "$text"
    fi
    if [ "$1" = 1 ]; then
        bb_drive wait-window --pid "$BB_WINPID" --title "Arvex Service" >/dev/null
    else
        closed 0
    fi
}

# closed WANT_SHOWN: the demo has ended and says whether it showed the notice.
closed() {
    bb_expect_exit 0
    bb_assert_eq "shown=$1" "$(tr -d '\r' <"$run/result.txt")" "notice shown"
}

# First time: text and box as the user sees them; closed unchecked, nothing is stored.
show_notice 1
bb_assert_contains "$(bb_drive text --id 1001)" "starts and stops the served program." "notice text"
bb_assert_eq "Do not show this window again" "$(bb_drive text --id 1002 | tr -d '\r')" "check box"
bb_drive state --id 1002 --expect "visible=1 checked=0" >/dev/null
bb_drive close
closed 1
bb_assert_eq "" "$(reg_value)" "value after closing unchecked"

# Closed unchecked: shown again. Now checked and closed.
show_notice 1
# (Here rather than at the first start, which Wine shows before the desktop's frame.)
bb_screenshot notice-english
bb_drive click --id 1002 >/dev/null
bb_drive state --id 1002 --expect checked=1 >/dev/null
bb_drive close
closed 1
bb_assert_eq "REG_BINARY 01000000" "$(reg_value)" "value after closing checked"

# Not shown again, in either language.
show_notice 0
show_notice 0 GER

# German check box; a cleared value shows the notice again.
bb_reg add "$regkey" /v "$value" /t REG_BINARY /d 00000000 /f
show_notice 1 GER
bb_assert_eq "Dieses Fenster nicht mehr anzeigen" "$(bb_drive text --id 1002 | tr -d '\r')" "German check box"
bb_screenshot notice-german
bb_drive close
closed 1
bb_assert_eq "REG_BINARY 00000000" "$(reg_value)" "value after closing unchecked again"

# Without a key and value name there is no box and nothing to remember.
rm -f "$run/result.txt"
bb_start "$run/winmiscdemo.exe" notice - - "$text"
bb_drive wait-window --pid "$BB_WINPID" --title "Arvex Service" >/dev/null
bb_drive state --id 1002 --expect visible=0 >/dev/null
bb_drive close
closed 1

cleanup_key

# The partner product's settings live under Software\Dravo, its notice's choice too.
key="Hollowgate Notice-$$"
regkey="HKCU\\Software\\Dravo\\$key"
cleanup_key
show_notice 1
bb_drive click --id 1002 >/dev/null
bb_drive close
closed 1
bb_assert_eq "REG_BINARY 01000000" "$(reg_value)" "partner product's value"
bb_reg_has_key "HKCU\\Software\\Arvex\\$key" &&
    bb_fail "the partner product's choice went under Software\\Arvex"
show_notice 0
cleanup_key

bb_assert_no_processes
echo "notice: all checks passed"
