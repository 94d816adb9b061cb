#!/usr/bin/env bash
# Drives the demo dialog with every guidriver command, as a GUI test of a real program would.
# Usage: guidriver_test.sh BIN_DIR
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bb_init "$1"

NAME=1001 AGREE=1002 COLOURS=1003 SIZES=1004 STATUS=1005 APPLY=1006 RESET=1007 NEXT=1008
PROGRESS=1009 STEP=1010 FILES=1011 PAGE=1012 PAGETEXT=1101

bb_start guidemo.exe 300
W=(--pid "$BB_WINPID" --title "GUI demo")
bb_drive wait-window "${W[@]}"
bb_assert_contains "$(bb_drive list-windows --pid "$BB_WINPID")" 'exe="guidemo.exe" class="#32770" title="GUI demo"'
bb_assert_contains "$(bb_drive list-controls "${W[@]}")" "id=$NAME class=\"Edit\""

# Several commands in one invocation share the window; a command without a control
# reads the window itself.
bb_assert_eq "ready
GUI demo
enabled=0 visible=1 checked=0 focused=0
Red
Green
Blue
Small
Medium
Large" "$(bb_drive text "${W[@]}" --id $STATUS text state --id $NEXT items --id $COLOURS items --ctl-class ComboBox)"
bb_screenshot initial

# An action is complete when it returns: checks right after it do not wait (--timeout 0).
bb_assert_eq "Ann Lee" "$(bb_drive settext "${W[@]}" --id $NAME --text "Ann Lee" text --id $NAME)" "edit text"
bb_drive click "${W[@]}" --ctl-text "I agree" \
    state --id $AGREE --expect checked=1 --timeout 0 state --id $NEXT --expect enabled=1 --timeout 0 >/dev/null
bb_drive click "${W[@]}" --id $NEXT text --id $STATUS --expect next --timeout 0 >/dev/null

# Selections notify the dialog as a user's would.
while IFS='|' read -r id how value status text state; do
    bb_drive select "${W[@]}" --id "$id" "$how" "$value" text --id $STATUS --expect "$status" --timeout 0 \
        text --id "$id" --expect "$text" --timeout 0 state --id "$id" --expect "$state" --timeout 0 >/dev/null
done <<EOF
$COLOURS|--string|Green|colour: Green|Green|selected=1 count=3
$COLOURS|--index|2|colour: Blue|Blue|selected=2
$SIZES|--index|2|size: Large|Large|selected=2 count=3
$SIZES|--string|Medium|size: Medium|Medium|selected=1
EOF
bb_drive click "${W[@]}" --ctl-text Apply
bb_drive text "${W[@]}" --id $STATUS --expect "name=Ann Lee agree=1 colour=Blue size=Medium" >/dev/null
bb_screenshot filled
# A dialog on the desktop: an empty or black screen has a single colour.
colours=$(identify -format %k "$BB_ARTEFACTS/filled.png")
[ "$colours" -gt 3 ] || bb_fail "screenshot filled has only $colours colours"

# A progress bar's position and range; a list view's items and check boxes, read from
# the program's own memory.
bb_assert_eq "enabled=1 visible=1 pos=0 min=0 max=200 focused=0" "$(bb_drive state "${W[@]}" --id $PROGRESS)"
bb_assert_eq "Program files
Help files
Samples" "$(bb_drive items "${W[@]}" --id $FILES)"
bb_assert_eq "0 Program files
1 Help files
0 Samples" "$(bb_drive checks "${W[@]}" --id $FILES)"
bb_assert_contains "$(bb_drive state "${W[@]}" --id $FILES)" "selected=-1 count=3"
bb_drive click "${W[@]}" --id $STEP state --id $PROGRESS --expect pos=50 --timeout 0 \
    checks --id $FILES --expect "1 1 0" --timeout 0 >/dev/null
bb_drive click "${W[@]}" --id $STEP state --id $PROGRESS --expect "pos=100 max=200" --timeout 0 >/dev/null

# The page a wizard frame shows: its child dialog's id is the page's template number.
bb_assert_eq 201 "$(bb_drive page "${W[@]}")"
# The demo changes its page a moment after the click: --expect waits for it.
bb_drive click "${W[@]}" --id $PAGE page --expect 202 >/dev/null
bb_assert_eq "Second page" "$(bb_drive text "${W[@]}" --id $PAGETEXT)"
bb_screenshot pages
bb_drive click "${W[@]}" --id $PAGE page --expect 203 click --id $PAGE page --expect 201 >/dev/null

# A message box opened by a click: the click returns, the box is found by its text.
for answer in no yes; do
    bb_drive click "${W[@]}" --id $RESET
    if [ $answer = no ]; then
        bb_drive wait-window --pid "$BB_WINPID" --class "#32770" --ctl-text "Reset all fields?"
        bb_screenshot msgbox
    fi
    bb_assert_eq "Reset all fields?" \
        "$(bb_drive msgbox --pid "$BB_WINPID" --answer $answer --expect-text "Reset all fields?")" "message box text"
done
# The program goes on after its MessageBox call returns: wait for what it does next.
bb_drive text "${W[@]}" --id $STATUS --expect reset state --id $AGREE --expect checked=0 \
    text --id $NAME --expect "" checks --id $FILES --expect "0 0 0" state --id $PROGRESS --expect pos=0 >/dev/null

# Keys other than a dialog's Escape and Return are posted input: wait for their effect.
bb_drive key "${W[@]}" --id $NAME --vk X key --id $NAME --vk Y text --id $NAME --expect xy >/dev/null

# Failures: exit status and the message that names what was missing.
while IFS='|' read -r want message args; do
    eval "set -- $args"
    rc=0
    bb_try "$@" >/dev/null 2>"$BB_TMP/err" || rc=$?
    bb_assert_eq "$want" "$rc" "exit status of guidriver $args"
    bb_assert_contains "$(cat "$BB_TMP/err")" "$message" "message of guidriver $args"
done <<EOF
1|no control id=4242 in pid=$BB_WINPID|text --pid $BB_WINPID --id 4242 --timeout 300
1|is not usable after 300 ms: disabled|click --pid $BB_WINPID --id $NEXT --timeout 300
1|no title="No such window" after 300 ms|wait-window --title "No such window" --timeout 300
1|no parent-pid=$BB_WINPID after 300 ms|wait-window --parent-pid $BB_WINPID --timeout 300
1|no message box with a yes button after 300 ms|msgbox --pid $BB_WINPID --answer yes --timeout 300
1|has no item "Purple"|select --pid $BB_WINPID --id $COLOURS --string Purple
1|has 3 items, no index 3|select --pid $BB_WINPID --id $SIZES --index 3
1|expected text "wrong", got "reset"|text --pid $BB_WINPID --id $STATUS --expect wrong --timeout 300
1|still there after 300 ms|wait-gone --pid $BB_WINPID --timeout 300
2|unknown command "frobnicate"|frobnicate
2|needs --text|settext --pid $BB_WINPID --id $NAME
2|this control has no state "colour"|state --pid $BB_WINPID --id $NAME --expect colour=1
2|is no list view|checks --pid $BB_WINPID --id $COLOURS
1|expected checks "1 1 1", got "0 0 0"|checks --pid $BB_WINPID --id $FILES --expect "1 1 1" --timeout 300
1|expected page 209, it shows page 201|page --pid $BB_WINPID --title "GUI demo" --expect 209 --timeout 300
EOF

# Return presses the default button: OK, whose exit code needs more than 8 bits.
bb_drive key "${W[@]}" --vk RETURN
bb_expect_exit 300

# The other ways out, inside the virtual desktop and plainly.
while IFS='|' read -r mode code action; do
    if [ "$mode" = plain ]; then bb_start --plain guidemo.exe; else bb_start guidemo.exe; fi
    bb_drive wait-window --pid "$BB_WINPID" --title "GUI demo"
    [ "$mode" = plain ] && bb_screenshot plain
    eval "set -- $action"
    bb_drive "$@" --pid "$BB_WINPID" --title "GUI demo"
    bb_drive wait-gone --pid "$BB_WINPID"
    bb_expect_exit "$code"
done <<EOF
desktop|3|close
plain|2|key --vk ESCAPE
EOF

bb_assert_no_processes
echo "guidriver test passed"
