#!/bin/bash
# setup's hooks: the sample SETUPHOOK library records every call, and the recorded
# sequence is the stage table for a run forward, one back over a skipped page, and a
# cancel; the SetupHook-only build runs no new-style stage; without a library the
# logging hook writes its lines; a library only on PATH is not loaded; the built-in
# hook of Kiv asks its carry-over question after the destination page.
# Usage: setup_hooks_test.sh BIN_DIR
set -euo pipefail
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/setup_lib.sh"
bb_init "$1"
bb_quiet_locale

run="$BB_TMP/run"
setup_prepare "$run"
key=ArvexHooksTest
setup_cfg "$run" IniKey $key
setup_cfg "$run" NoFinalPopup 1
setup_uninstall_key $key
forget_run() {
    setup_uninstall_key $key
    wine reg delete "HKCU\\Software\\Arvex\\KIV4" /f >/dev/null 2>&1 || true
}
bb_on_exit forget_run
dest='C:\Program Files\Arvex\Sample Editor'
F='#32770#0'

calls() { tr -d '\r' <"$run/hookcalls.log"; }

# Forward through every page to the end, each time a new installation: the copy page
# registers what it installed.
forward() {
    setup_page 2001
    setup_click 10781
    setup_page 2003
    setup_click 241
    setup_click 10781
    setup_page 2002
    setup_click 10781
    setup_past_copy
    setup_click 2
    bb_expect_exit 0
}

cp "$BB_BIN/hooklog_full.dll" "$run/SETUPHOOK.dll"
rm -f "$run/hookcalls.log"
setup_uninstall_key $key
setup_run "$run" english
forward
bb_assert_eq "SetupHook 0 (null)
NewSetupHook 0 9 0 0 0 table
NewSetupHook 4 1 $F #32770#2001 code 0
NewSetupHook 5 1 $F #32770#2001 code 10781
NewSetupHook 4 2 $F #32770#2003 code 0
NewSetupHook 5 2 $F #32770#2003 code 10781
NewSetupHook 4 3 $F #32770#2002 code 0
NewSetupHook 5 3 $F #32770#2002 code 10781
NewSetupHook 4 4 $F #32770#2004 code 0
NewSetupHook 6 0 $F msctls_progress32#901 0 0
SetupHook 7 $dest
NewSetupHook 7 0 $F msctls_progress32#901 0 0
NewSetupHook 5 4 $F #32770#2004 code 10781
NewSetupHook 4 5 $F #32770#2005 code 0
NewSetupHook 5 5 $F #32770#2005 code 10781
NewSetupHook 4 6 $F #32770#2006 code 0
NewSetupHook 5 6 $F #32770#2006 code 10781
NewSetupHook 4 7 $F #32770#2009 code 0
NewSetupHook 5 7 $F #32770#2009 code 0
SetupHook 1 $dest
NewSetupHook 1 1 0 0 0 0" "$(calls)" "hook calls forward"

# Same version installed (German): the licence page skips itself forward and back;
# Cancel answered Yes shows the page again, No ends with result 0.
old="$BB_TMP/old"
mkdir -p "$old"
setup_uninstall_key $key "$(bb_winpath "$old")" 2.5
rm -f "$run/hookcalls.log"
setup_run "$run" german
setup_page 2001
setup_click 10781
setup_page 2002
setup_click 10780
setup_page 2001
setup_click 2
bb_drive msgbox --pid "$BB_WINPID" --answer yes >/dev/null
setup_page 2001
setup_click 2
bb_drive msgbox --pid "$BB_WINPID" --answer no >/dev/null
bb_expect_exit 0
bb_assert_eq "SetupHook 0 (null)
NewSetupHook 0 7 0 0 0 table
NewSetupHook 4 1 $F #32770#2001 code 0
NewSetupHook 5 1 $F #32770#2001 code 10781
NewSetupHook 4 2 $F #32770#2003 code 0
NewSetupHook 5 2 $F #32770#2003 code -1
NewSetupHook 4 3 $F #32770#2002 code 0
NewSetupHook 5 3 $F #32770#2002 code 10780
NewSetupHook 4 2 $F #32770#2003 code 0
NewSetupHook 5 2 $F #32770#2003 code -1
NewSetupHook 4 1 $F #32770#2001 code 0
NewSetupHook 5 1 $F #32770#2001 code 0
NewSetupHook 4 1 $F #32770#2001 code 0
NewSetupHook 5 1 $F #32770#2001 code 0
NewSetupHook 1 0 0 0 0 0" "$(calls)" "hook calls back over a skipped page and cancel"
setup_uninstall_key $key

# Only SetupHook exported: no new-style stage at all, not even the logging hook's.
cp "$BB_BIN/hooklog_old.dll" "$run/SETUPHOOK.dll"
rm -f "$run/hookcalls.log" "$run/logit.log"
setup_uninstall_key $key
setup_run "$run" english /LOGIT
forward
bb_assert_eq "SetupHook 0 (null)
SetupHook 7 $dest
SetupHook 1 $dest" "$(calls)" "old-style hook only"
grep -q 'NewSetupHook' "$run/logit.log" && bb_fail "a new-style hook ran: $(grep NewSetupHook "$run/logit.log" | head -3)"

# No library: the logging hook writes every stage.
rm -f "$run/SETUPHOOK.dll" "$run/hookcalls.log" "$run/logit.log"
setup_uninstall_key $key
setup_run "$run" english /LOGIT
forward
log=$(tr -d '\r' <"$run/logit.log" | sed -n 's/.*\(SETUP::NewSetupHookDummy .*\)/\1/p')
bb_assert_eq "SETUP::NewSetupHookDummy 0 9 $(tr -d '\r' <"$run/logit.log" | sed -n 's/.*SETUP::NewSetupHookDummy 0 9 \([0-9a-f]*\)$/\1/p')
SETUP::NewSetupHookDummy 4 1 00000000
SETUP::NewSetupHookDummy 5 1 00002a1d
SETUP::NewSetupHookDummy 4 2 00000000
SETUP::NewSetupHookDummy 5 2 00002a1d
SETUP::NewSetupHookDummy 4 3 00000000
SETUP::NewSetupHookDummy 5 3 00002a1d
SETUP::NewSetupHookDummy 4 4 00000000
SETUP::NewSetupHookDummy 6 0 00000000
SETUP::NewSetupHookDummy 7 0 00000000
SETUP::NewSetupHookDummy 5 4 00002a1d
SETUP::NewSetupHookDummy 4 5 00000000
SETUP::NewSetupHookDummy 5 5 00002a1d
SETUP::NewSetupHookDummy 4 6 00000000
SETUP::NewSetupHookDummy 5 6 00002a1d
SETUP::NewSetupHookDummy 4 7 00000000
SETUP::NewSetupHookDummy 5 7 00000000
SETUP::NewSetupHookDummy 1 1 00000000" "$log" "logging hook lines"

# A SETUPHOOK.dll only on the search path (PATH) is never loaded.
pathdir="$BB_TMP/onpath"
mkdir -p "$pathdir"
cp "$BB_BIN/hooklog_full.dll" "$pathdir/SETUPHOOK.dll"
rm -f "$run/logit.log"
setup_uninstall_key $key
WINEPATH=$(bb_winpath "$pathdir") setup_run "$run" english /LOGIT
forward
[ -e "$pathdir/hookcalls.log" ] && bb_fail "the library on PATH was loaded: $(cat "$pathdir/hookcalls.log")"
grep -q 'SETUP::NewSetupHookDummy 4 1' "$run/logit.log" || bb_fail "the logging hook did not run"

# Kiv: an old home directory elsewhere; the carry-over question comes after the
# destination page, each time the page is left.
kivrun="$BB_TMP/kiv"
setup_prepare "$kivrun"
setup_cfg "$kivrun" AppName KIV
setup_cfg "$kivrun" IniKey $key
setup_cfg "$kivrun" NoFinalPopup 1
home="$BB_TMP/kivhome"
mkdir -p "$home/OPTIONS"
wine reg add "HKCU\\Software\\Arvex\\KIV4" /v HomePath /d "$(bb_winpath "$home")" /f </dev/null >/dev/null 2>&1
SETUP_CAPTION="KIV Setup"
rm -f "$kivrun/logit.log"
setup_uninstall_key $key
LOCPATH=$(setup_locale_path en_US.UTF-8) LC_ALL=en_US.UTF-8 bb_start "$kivrun/setup.exe" /LANG:ENGL /LOGIT
setup_page 2001
setup_click 10781
setup_page 2003
setup_click 241
setup_click 10781
setup_page 2002
setup_click 10780
q=$(bb_drive msgbox --pid "$BB_WINPID" --answer no | tr -d '\r')
bb_assert_contains "$q" "An earlier installation keeps its settings in $(bb_winpath "$home")." "carry-over question"
setup_page 2003
setup_click 241
setup_click 10781
setup_page 2002
setup_click 10781
bb_screenshot kiv-question
bb_drive msgbox --pid "$BB_WINPID" --answer yes >/dev/null
setup_past_copy
setup_click 2
bb_expect_exit 0
asked=$(grep -c 'SETUP::NewSetupHookKIV 5 3' "$kivrun/logit.log" || true)
bb_assert_eq 2 "$asked" "product hook after the destination page"

# The old home directory typed with a trailing backslash is still that folder: no question.
setup_uninstall_key $key
LOCPATH=$(setup_locale_path en_US.UTF-8) LC_ALL=en_US.UTF-8 bb_start "$kivrun/setup.exe" /LANG:ENGL
setup_page 2001
setup_click 10781
setup_page 2003
setup_click 241
setup_click 10781
setup_page 2002
bb_drive settext --pid "$BB_WINPID" --title "$SETUP_CAPTION" --id 201 --text "$(bb_winpath "$home")\\" >/dev/null
setup_click 10781
bb_try msgbox --pid "$BB_WINPID" --answer no --timeout 2000 >/dev/null 2>&1 &&
    bb_fail "asked on a reinstallation typed with a trailing backslash"
setup_past_copy
setup_click 2
bb_expect_exit 0

# Reinstalling into the old home directory asks nothing.
setup_cfg "$kivrun" InstallPath "*$(bb_winpath "$home" | sed 's/\\/\\\\/g')"
setup_uninstall_key $key
LOCPATH=$(setup_locale_path en_US.UTF-8) LC_ALL=en_US.UTF-8 bb_start "$kivrun/setup.exe" /LANG:ENGL
setup_page 2001
setup_click 10781
setup_page 2003
setup_click 241
setup_click 10781
setup_page 2002
bb_assert_eq "$(bb_winpath "$home")" "$(setup_text 201)" "old home as destination"
setup_click 10781
setup_past_copy
bb_try msgbox --pid "$BB_WINPID" --answer no --timeout 2000 >/dev/null 2>&1 && bb_fail "asked on a reinstallation"
setup_click 2
bb_expect_exit 0

bb_assert_no_processes
