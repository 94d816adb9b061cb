#!/bin/bash
# The window toolkit as a user meets it: toolkitdemo.exe shows a modal data dialog (or
# two plain windows), guidriver.exe types, clicks and reads it, and the program writes
# what RunModal returned and the bound values to a result file.
# Runs inside a started Wine session (tools/wine-env.sh) with a display.
# Usage: toolkit_test.sh DIR_OF_toolkitdemo.exe_AND_guidriver.exe
set -u
bin="$1"
demo="$bin/toolkitdemo.exe"
driver="$bin/guidriver.exe"
work=$(mktemp -d)
shots="${ARVEX_ARTEFACTS:-$work}"
passed=0
failed=0
trap 'rm -rf "$work"' EXIT

check() {
    if [ "$2" == "$3" ]; then
        passed=$((passed + 1))
    else
        echo "FAIL: $1: expected [$2], got [$3]"
        failed=$((failed + 1))
    fi
}

# One driver invocation; its output (without CRs) on stdout. Wine's output goes through
# files: its background processes must not hold our pipes.
g() {
    wine "$driver" "$@" </dev/null >"$work/g.out" 2>"$work/g.err"
    local rc=$?
    tr -d '\r' <"$work/g.out"
    [ $rc -eq 0 ] || sed 's/^/  driver: /' "$work/g.err" | tr -d '\r' >&2
    return $rc
}

# Passes when the driver command succeeds (its --expect holds).
expect() {
    local what="$1"
    shift
    if g "$@" >/dev/null; then passed=$((passed + 1)); else echo "FAIL: $what"; failed=$((failed + 1)); fi
}

# Starts the demo in the background: start NAME ARGS...; result file $work/NAME.txt.
start() {
    local name="$1"
    shift
    rm -f "$work/$name.txt"
    wine "$demo" "$@" "/OUT:$(winepath -w "$work/$name.txt" 2>/dev/null)" </dev/null >/dev/null 2>&1 &
    demo_pid=$!
}

# Waits for the demo to end; its exit code in $demo_rc.
finish() {
    local waited=0
    while kill -0 "$demo_pid" 2>/dev/null && [ $waited -lt 200 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    if kill -0 "$demo_pid" 2>/dev/null; then
        echo "FAIL: $1: the demo did not end"
        failed=$((failed + 1))
        kill "$demo_pid" 2>/dev/null
    fi
    wait "$demo_pid" 2>/dev/null
    demo_rc=$?
}

value() { sed -n "s/^$2=//p" "$work/$1.txt" | tr -d '\r'; }

dlg=(--title "Data dialog")

# Escape ends with 0 and leaves every bound value as it was.
start escape data
g wait-window "${dlg[@]}" >/dev/null
check "initial name" "Alice" "$(g text --id 201)"
check "initial spin text" "42" "$(g text --id 211)"
g settext --id 201 --text "Bob"
g settext --id 211 --text "7"
g key --vk ESCAPE
finish escape
check "escape: RunModal" "0" "$(value escape rc)"
check "escape: exit code" "0" "$demo_rc"
check "escape: name unchanged" "Alice" "$(value escape name)"
check "escape: count unchanged" "42" "$(value escape count)"
check "escape: dialog kept, hidden" "exists=1 visible=0" "$(grep '^exists=' "$work/escape.txt" | tr -d '\r')"

# The close box ends with 2 and copies the values back.
start close data
g wait-window "${dlg[@]}" >/dev/null
g settext --id 201 --text "Carol"
g close
finish close
check "close: RunModal" "2" "$(value close rc)"
check "close: name copied" "Carol" "$(value close name)"

# The Cancel button is Escape's twin.
start cancel data
g wait-window "${dlg[@]}" >/dev/null
g settext --id 201 --text "Dave"
g click --id 2
finish cancel
check "cancel: RunModal" "0" "$(value cancel rc)"
check "cancel: name unchanged" "Alice" "$(value cancel name)"

# Dependencies, spin, radio group and push action, ended by the push button 1100.
start apply data
g wait-window "${dlg[@]}" >/dev/null
expect "send disabled while feedback is empty" state --id 110 --expect enabled=0
expect "comment disabled while feedback is empty" state --id 206 --expect enabled=0
g settext --id 202 --text "h"
expect "send enabled by typed feedback" state --id 110 --expect enabled=1
expect "comment enabled: no condition holds" state --id 206 --expect enabled=1
g settext --id 202 --text ""
expect "send disabled again" state --id 110 --expect enabled=0
g settext --id 202 --text "hi"
expect "note enabled while defaults unchecked" state --id 204 --expect enabled=1
g click --id 203
expect "note disabled by the check box" state --id 204 --expect enabled=0
expect "comment disabled by the check box alone" state --id 206 --expect enabled=0
g click --id 203
expect "note enabled again" state --id 204 --expect enabled=1
expect "comment enabled again" state --id 206 --expect enabled=1
g click --id 203
expect "colour list starts on Red" state --id 207 --expect selected=0
expect "shade enabled for Red" state --id 208 --expect enabled=1
expect "blue hint hidden for Red" state --id 209 --expect visible=0
g select --id 207 --string Green
expect "shade disabled for Green" state --id 208 --expect enabled=0
g select --id 207 --string Blue
expect "shade enabled for Blue" state --id 208 --expect enabled=1
expect "blue hint shown for Blue" state --id 209 --expect visible=1
expect "fruit chosen by prefix" state --id 210 --expect selected=1
expect "radio Large checked for 1" state --id 213 --expect checked=1
expect "up-down control made for the spin field" state --id 65000 --expect enabled=1
# Typed digits: the range -5..120 allows three.
g settext --id 211 --text ""
for k in 1 2 3 4 5; do g key --id 211 --vk "$k"; done
g text --id 211 --expect-has "1" >/dev/null
sleep 0.5
check "spin field takes three digits" "3" "$(g text --id 211 | tr -d '\n' | wc -c)"
g settext --id 211 --text "42"
g key --id 211 --vk UP
expect "arrow key steps the spin" text --id 211 --expect "43"
g click --id 212
g click --id 214
g click --id 214
g click --id 9
expect "help button does not end the dialog" state "${dlg[@]}" --expect visible=1
g click --id 1100
finish apply
check "apply: RunModal" "1100" "$(value apply rc)"
check "apply: feedback" "hi" "$(value apply feedback)"
check "apply: check box" "1" "$(value apply defaults)"
check "apply: list" "Blue" "$(value apply colour)"
check "apply: combo" "Banana" "$(value apply fruit)"
check "apply: spin position" "43" "$(value apply count)"
check "apply: radio group" "0" "$(value apply size)"
check "apply: push action twice" "x++" "$(value apply mark)"
check "apply: spin buddy" "1" "$(value apply spinbuddy)"
check "apply: spin limit" "3" "$(value apply spinlimit)"

# Two windows without class names get the generated classes in order.
start windows windows
expect "first window's class" wait-window --class AppWindow0 --title "First window"
expect "second window's class" wait-window --class AppWindow1 --title "Second window"
g close --class AppWindow0
g close --class AppWindow1
finish windows
check "windows: class names" "AppWindow0 AppWindow1" "$(value windows first) $(value windows second)"
check "windows: id learnt by WMU_GETID" "1000" "$(value windows firstid)"
check "windows: loop ended" "closed" "$(sed -n '/^closed/p' "$work/windows.txt" | tr -d '\r')"

# The dialog in both languages, framed on a virtual desktop, for the eye.
for lang in ENGLISH GER; do
    desk="tk$lang"
    wine "$driver" launch --desktop "$desk,640x480" -- "$demo" data "/LANG:$lang" \
        "/OUT:$(winepath -w "$work/shot$lang.txt" 2>/dev/null)" </dev/null >/dev/null 2>&1 &
    demo_pid=$!
    title="Data dialog"
    [ "$lang" = GER ] && title="Datendialog"
    # The desktop appears with the program; until then the driver cannot attach to it.
    for _ in $(seq 1 50); do
        g wait-window --desktop "$desk" --title "$title" >/dev/null 2>&1 && break
        sleep 0.2
    done
    expect "$lang dialog shown" wait-window --desktop "$desk" --title "$title"
    g settext --desktop "$desk" --title "$title" --id 202 --text "ok"
    sleep 1
    import -window root -crop 640x480+0+0 "$shots/datadialog-$lang.png" 2>/dev/null
    g key --desktop "$desk" --title "$title" --vk ESCAPE
    finish "screenshot $lang"
    check "$lang dialog ended by Escape" "0" "$(sed -n 's/^rc=//p' "$work/shot$lang.txt" | tr -d '\r')"
done

echo "toolkit: $passed passed, $failed failed"
[ $failed -eq 0 ]
