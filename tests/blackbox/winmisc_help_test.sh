#!/bin/bash
# HELPFILE: the contexts come from the help file's companion list (".ids", else ".cnt");
# a listed context opens the help engine (Wine's winhlp32) on the file, an unlisted one
# does nothing. Broken companions are reported through assert.log (/NOASSERT).
# Usage: winmisc_help_test.sh BIN_DIR
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bb_init "$1"

run="$BB_TMP/run"
mkdir -p "$run"
cp "$BB_BIN/winmiscdemo.exe" "$BB_BIN"/setup*.dll "$run/"
# Not a real help file: the engine says so, which shows it was asked to open this one.
echo "not a help file" >"$run/guide.hlp"
result() { tr -d '\r' <"$run/result.txt" | paste -sd' ' -; }
help_run() {
    rm -f "$run/result.txt" "$run/assert.log"
    bb_start --plain "$run/winmiscdemo.exe" help "$(bb_winpath "$run/guide.hlp")" "$@"
}

# .ids wins over .cnt; only lines with "=" count; 999 is not listed, 2001 is.
printf '[MAP]\r\nIDH_MAIN=100\r\nIDH_PAGE = 2001\r\nno number here\r\nIDH_LAST=7\r\n' >"$run/guide.ids"
printf ':Base guide.hlp\r\n1 Contents=42\r\n' >"$run/guide.cnt"
help_run 999 2001
bb_assert_contains "$(bb_drive msgbox --exe winhlp32.exe --parent-pid "$BB_WINPID" --answer ok)" "$(bb_winpath "$run/guide.hlp")" "help engine's file"
bb_expect_exit 0
bb_assert_eq "ids=3:100,2001,7 show 999=0 show 2001=1" "$(result)" "contexts from .ids"

# Without .ids the .cnt list serves.
rm "$run/guide.ids"
help_run 5
bb_expect_exit 0
bb_assert_eq "ids=1:42 show 5=0" "$(result)" "contexts from .cnt"

# No companion: reported, no help at all.
rm "$run/guide.cnt"
help_run 42 /NOASSERT
bb_expect_exit 0
bb_assert_eq "ids=0: show 42=0" "$(result)" "no companion list"
bb_assert_contains "$(cat "$run/assert.log")" "fhelpcnt!=NULL" "report of the missing list"

# A full table (256 numbers) is reported and the rest ignored.
for i in $(seq 1 300); do echo "IDH_$i=$i"; done >"$run/guide.ids"
help_run 256 257 /NOASSERT
bb_drive msgbox --exe winhlp32.exe --parent-pid "$BB_WINPID" --answer ok >/dev/null
bb_expect_exit 0
bb_assert_contains "$(result)" " show 256=1 show 257=0" "full table"
bb_assert_contains "$(result)" "ids=256:1,2,3," "full table"
bb_assert_contains "$(cat "$run/assert.log")" "this->NumHelpIds<ARRAYMAX(this->HelpIds)" "report of the full table"

bb_assert_no_processes
echo "help: all checks passed"
