#!/bin/bash
# The window toolkit as a user meets it: toolkitdemo.exe shows a modal data dialog (or
# two plain windows), guidriver types, clicks and reads it, and the program writes what
# RunModal returned and the bound values to a result file; its exit code is RunModal's.
# Usage: toolkit_test.sh DIR_OF_toolkitdemo.exe_AND_guidriver.exe
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bb_init "$1"

# run NAME ARGS...: starts the demo; its result file is $BB_TMP/NAME.txt.
run() {
    local name=$1
    shift
    bb_start toolkitdemo.exe "$@" "/OUT:$(bb_winpath "$BB_TMP/$name.txt")"
}

# value NAME KEY: one line of a finished run's result file.
value() { sed -n "s/^$2=//p" "$BB_TMP/$1.txt" | tr -d '\r'; }

state() { bb_drive state --id "$1" --expect "$2" >/dev/null; }

typed() { bb_drive text --id "$1" | tr -d '\r\n'; }

dlg=(--title "Data dialog")

# Escape ends with 0 and leaves every bound value as it was; the dialog outlives RunModal.
run escape data
bb_drive wait-window "${dlg[@]}" >/dev/null
bb_assert_eq "Alice" "$(typed 201)" "name shown"
bb_assert_eq "42" "$(typed 211)" "spin field shown"
bb_drive settext --id 201 --text "Bob"
bb_drive settext --id 211 --text "7"
bb_drive key --vk ESCAPE
bb_expect_exit 0
bb_assert_eq "0" "$(value escape rc)" "escape: RunModal"
bb_assert_eq "Alice" "$(value escape name)" "escape: name"
bb_assert_eq "42" "$(value escape count)" "escape: spin value"
bb_assert_eq "1 visible=0" "$(value escape exists)" "escape: dialog kept, hidden"

# The close box ends with 2 and copies the values back.
run close data
bb_drive wait-window "${dlg[@]}" >/dev/null
bb_drive settext --id 201 --text "Carol"
bb_drive settext --id 211 --text "77"
bb_drive close
bb_expect_exit 2
bb_assert_eq "Carol" "$(value close name)" "close: name"
bb_assert_eq "77" "$(value close count)" "close: spin position typed"

# The Cancel button is Escape's twin.
run cancel data
bb_drive wait-window "${dlg[@]}" >/dev/null
bb_drive settext --id 201 --text "Dave"
bb_drive click --id 2
bb_expect_exit 0
bb_assert_eq "Alice" "$(value cancel name)" "cancel: name"

# Dependencies, spin field, radio group and push action; ended by push button 1100.
run apply data
bb_drive wait-window "${dlg[@]}" >/dev/null
state 110 enabled=0    # send: disabled while the feedback edit is empty
state 206 enabled=0    # comment: disabled while the feedback is empty or defaults checked
bb_drive settext --id 202 --text "h"
state 110 enabled=1
state 206 enabled=1
bb_drive settext --id 202 --text ""
state 110 enabled=0
state 206 enabled=0
bb_drive settext --id 202 --text "hi"
state 204 enabled=1    # note: disabled while defaults is checked
bb_drive click --id 203
state 204 enabled=0
state 206 enabled=0
bb_drive click --id 203
state 204 enabled=1
state 206 enabled=1
bb_drive click --id 203
state 207 selected=0   # colour list starts on Red
state 208 enabled=1    # shade: disabled for Green
state 209 visible=0    # blue hint: hidden unless Blue
bb_drive select --id 207 --string Green
state 208 enabled=0
bb_drive select --id 207 --string Blue
state 208 enabled=1
state 209 visible=1
state 210 selected=1   # fruit "ba" chose Banana
state 213 checked=1    # size "1" checked Large
state 65000 enabled=1  # the spin field's up-down control
# Typed digits: the range -5..120 leaves room for three.
bb_drive settext --id 211 --text ""
for k in 1 2 3 4 5; do bb_drive key --id 211 --vk "$k"; done
# Keys are posted: one typed into another edit afterwards shows when all were taken.
bb_drive key --id 208 --vk 9
bb_drive text --id 208 --expect-has 9 >/dev/null
bb_assert_eq "3" "$(typed 211 | wc -c)" "digits the spin field takes"
bb_drive settext --id 211 --text "42"
bb_drive key --id 211 --vk UP
bb_drive text --id 211 --expect 43 >/dev/null
bb_drive click --id 212
bb_drive click --id 214
bb_drive click --id 214
bb_drive click --id 9
bb_drive state "${dlg[@]}" --expect visible=1 >/dev/null
bb_screenshot datadialog-filled
bb_drive click --id 1100
bb_expect_exit 1100
bb_assert_eq "1100" "$(value apply rc)" "apply: RunModal"
bb_assert_eq "hi" "$(value apply feedback)" "apply: feedback"
bb_assert_eq "1" "$(value apply defaults)" "apply: check box"
bb_assert_eq "Blue" "$(value apply colour)" "apply: list"
bb_assert_eq "Banana" "$(value apply fruit)" "apply: combo box"
bb_assert_eq "43" "$(value apply count)" "apply: spin position"
bb_assert_eq "0" "$(value apply size)" "apply: radio group"
bb_assert_eq "x++" "$(value apply mark)" "apply: push action, twice"
bb_assert_eq "1" "$(value apply spinbuddy)" "apply: spin buddy"
bb_assert_eq "3" "$(value apply spinlimit)" "apply: spin text limit"

# Two windows without class names get the generated classes in order.
run windows windows
bb_drive wait-window --class AppWindow0 --title "First window" >/dev/null
bb_drive wait-window --class AppWindow1 --title "Second window" >/dev/null
bb_drive close --class AppWindow0
bb_drive close --class AppWindow1
bb_expect_exit 0
bb_assert_eq "AppWindow0 AppWindow1" "$(value windows first) $(value windows second)" "class names"
bb_assert_eq "1000" "$(value windows firstid)" "id learnt by WMU_GETID"
bb_assert_eq "closed" "$(sed -n '/^closed/p' "$BB_TMP/windows.txt" | tr -d '\r')" "loop ended"

# The dialog in both languages, for the eye.
for lang in ENGLISH GER; do
    title="Data dialog"
    [ "$lang" = GER ] && title="Datendialog"
    run "shot$lang" data "/LANG:$lang"
    bb_drive wait-window --title "$title" >/dev/null
    bb_drive settext --id 202 --text "ok"
    bb_screenshot "datadialog-$lang"
    bb_drive key --vk ESCAPE
    bb_expect_exit 0
done

left=$(BB_DRIVER_DESKTOP= bb_drive list-processes | tr -d '\r' | grep -c toolkitdemo || true)
bb_assert_eq "0" "$left" "demo processes left running"
echo "toolkit: passed"
