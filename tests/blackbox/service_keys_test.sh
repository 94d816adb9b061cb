#!/bin/bash
# The optional keys of service.cfg under Wine's real service control manager, with a
# console and a window program to serve: each stop method, AppArguments, Environment,
# StdoutLog with its rotation, StartType and Account as the manager records them, and
# service /check.
# Usage: service_keys_test.sh DIR_OF_service.exe_servicedemo.exe_consoledemo.exe_svctimer.exe_guidriver.exe
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bb_init "$1"

tag="ArvexKeyTest$$"
. "$(dirname "$0")/service_lib.sh"

trap 'rc=$?; cleanup_services; cleanup_consoles; (exit $rc); bb_cleanup' EXIT

# Console demos of this script only.
cleanup_consoles() {
    local pid
    for pid in $(cat "$BB_TMP"/*/consoledemo.log 2>/dev/null | tr -d '\r' | sed -n 's/^pid=//p'); do
        quiet wine taskkill /f /pid "$pid" || true
    done
}

# site NAME KEY=VALUE...: a folder with service.exe, both demos and a configuration
# whose keys are the given ones (no AppWinClass unless given), installed.
site() {
    local n=$1 dir="$BB_TMP/$1" kv
    shift
    mkdir -p "$dir"
    cp "$BB_BIN/service.exe" "$BB_BIN/servicedemo.exe" "$BB_BIN/consoledemo.exe" "$dir/"
    echo "ArvexKeyDemo$n" >"$dir/servicedemo.class"
    printf 'AppName=%s\r\nAppHelp=servicedemo|1000\r\nAppRegKey=%s\r\n' "$tag$n" "$tag$n" >"$dir/service.cfg"
    for kv in "$@"; do printf '%s\r\n' "$kv" >>"$dir/service.cfg"; done
    printf '/LOGIT:UNIQUE\r\n' >"$dir/commandline.ini"
    installed+=("$tag$n")
    expect_rc 0 "/install of $n" "$dir" /install
}

# record DIR FILE LINE: waits until the demo's record holds LINE.
record() {
    local t
    for ((t = 0; t < 100; t++)); do
        [ -f "$1/$2" ] && tr -d '\r' <"$1/$2" | grep -qxF -- "$3" && return 0
        sleep 0.1
    done
    bb_fail "$1/$2 lacks '$3': $(tr -d '\r' <"$1/$2" 2>/dev/null)"
}

# ---------------------------------------------------------------- a console program
# Ctrl+C in a console of its own; its arguments, environment and output as configured.
site ctrlc AppExe=consoledemo.exe StopMethod=ctrlc "AppArguments=--alpha \"b c\"" \
    'Environment=SVCDEMO_A=1|SVCDEMO_B=x=y|SVCDEMO_PATH=C:\\demo' StdoutLog=logs.txt
dir="$BB_TMP/ctrlc"
timed "${tag}ctrlc" 4 "$dir" /start
record "$dir" consoledemo.log "cwd=$(bb_winpath "$dir")"
record "$dir" consoledemo.log 'args=--alpha b c'
for e in SVCDEMO_A=1 SVCDEMO_B=x=y 'SVCDEMO_PATH=C:\demo'; do record "$dir" consoledemo.log "env=$e"; done
record "$dir" logs.txt "consoledemo error line"
timed "${tag}ctrlc" 1 "$dir" /stop
record "$dir" consoledemo.log ctrl-c
record "$dir" consoledemo.log ended
log_has "$dir" "SendCtrlC pid .* attached=1 sent=1"
pass
# The log is appended to: a second run adds its lines.
timed "${tag}ctrlc" 4 "$dir" /start
timed "${tag}ctrlc" 1 "$dir" /stop
bb_assert_eq 2 "$(grep -c 'consoledemo error line' "$dir/logs.txt")" "error lines of two runs in the log"
pass

# A program that ignores Ctrl+C is ended after twice the stop time-out.
site ignored AppExe=consoledemo.exe StopMethod=ctrlc StopTimeout=1
dir="$BB_TMP/ignored"
: >"$dir/consoledemo.ignorectrlc"
timed "${tag}ignored" 4 "$dir" /start
record "$dir" consoledemo.log started
sleep 0.5
timed "${tag}ignored" 1 "$dir" /stop
record "$dir" consoledemo.log "ctrl-c ignored"
grep -q '^ended' "$dir/consoledemo.log" && bb_fail "the demo that ignores Ctrl+C ended by itself"
log_has "$dir" "StopTimeout 1 s: ending consoledemo.exe rc=1"
pass

# terminate ends the process without asking.
site terminate AppExe=consoledemo.exe StopMethod=terminate
dir="$BB_TMP/terminate"
timed "${tag}terminate" 4 "$dir" /start
record "$dir" consoledemo.log started
timed "${tag}terminate" 1 "$dir" /stop
grep -q -e '^ended' -e '^ctrl-c' "$dir/consoledemo.log" && bb_fail "the terminated demo was asked to end"
log_has "$dir" "Terminate consoledemo.exe rc=1"
pass

# Output past StdoutLogMaxKB moves the log to .1; readers may read it meanwhile.
site rotate AppExe=consoledemo.exe StopMethod=ctrlc 'StdoutLog=out\\demo.log' StdoutLogMaxKB=16
dir="$BB_TMP/rotate"
mkdir -p "$dir/out"
echo 40 >"$dir/consoledemo.output"
timed "${tag}rotate" 4 "$dir" /start
record "$dir" out/demo.log "consoledemo error line"
quiet wine "$dir/consoledemo.exe" --read "$(bb_winpath "$dir/out/demo.log")" ||
    bb_fail "the log could not be opened while it was written: $(cat "$BB_TMP/err")"
grep -q 'consoledemo error line' "$BB_TMP/out" || bb_fail "the log could not be read while it was written"
timed "${tag}rotate" 1 "$dir" /stop
[ -f "$dir/out/demo.log.1" ] || bb_fail "no demo.log.1 after 40 KB with StdoutLogMaxKB=16"
for f in demo.log demo.log.1; do
    size=$(stat -c %s "$dir/out/$f")
    [ "$size" -le 16384 ] || bb_fail "$f holds $size bytes, more than 16 KB"
done
grep -q 'line 00639 ' "$dir/out/demo.log" || bb_fail "the last output line is not in demo.log"
log_has "$dir" "output log .*demo.log moved to .*demo.log.1 rc=1"
pass

# ---------------------------------------------------------------- a window program
# close posts WM_CLOSE to the program's windows; no class with "Arvex" is needed.
site close AppExe=servicedemo.exe StopMethod=close AppWinClass=KeyDemoWindow StdoutLog=window.log
dir="$BB_TMP/close"
echo KeyDemoWindow >"$dir/servicedemo.class"
timed "${tag}close" 4 "$dir" /start
wait_demo_started "$dir"
bb_assert_eq "/service" "$(demo_field "$dir" args)" "the window demo's arguments by default"
record "$dir" window.log "servicedemo output line"
record "$dir" window.log "servicedemo error line"
sleep 0.5
timed "${tag}close" 1 "$dir" /stop
grep -q '^close ' "$dir/servicedemo.log" || bb_fail "the demo's window got no WM_CLOSE"
grep -q '^ended ' "$dir/servicedemo.log" || bb_fail "the demo did not end after WM_CLOSE"
pass

# window stays the default: the quit message to the AppWinClass window, /service, no output.
site window AppExe=servicedemo.exe AppWinClass=ArvexKeyDemowindow
dir="$BB_TMP/window"
timed "${tag}window" 4 "$dir" /start
wait_demo_started "$dir"
sleep 0.5
timed "${tag}window" 1 "$dir" /stop
grep -q '^quit ' "$dir/servicedemo.log" || bb_fail "the default stop sent no quit message"
grep -q '^close ' "$dir/servicedemo.log" && bb_fail "the default stop closed the window"
log_has "$dir" "stop by window, output to nowhere"
pass

# ---------------------------------------------------------------- registration
# StartType and Account as the manager records them. Wine records the account's name
# but runs every service as the same user; it refuses the delayed flag (error 87) and
# does not report it, so for delayed the test takes what the platform answers.
reg_case() {
    local n=$1 start=$2 type=$3 account=$4
    shift 4
    site "$n" AppExe=servicedemo.exe AppWinClass=ArvexKeyDemo "$@"
    bb_assert_eq "REG_DWORD $start" "$(regvalue "$tag$n" Start)" "start type of $n"
    bb_assert_eq "REG_DWORD $type" "$(regvalue "$tag$n" Type)" "service type of $n"
    if [ -n "$account" ]; then
        bb_assert_eq "REG_SZ $account" "$(regvalue "$tag$n" ObjectName)" "account of $n"
    fi
    pass
}
reg_case auto 0x2 0x110 ""
reg_case manual 0x3 0x110 "" StartType=manual
reg_case disabled 0x4 0x110 "" StartType=disabled
reg_case localservice 0x2 0x10 'NT AUTHORITY\LocalService' Account=LocalService
reg_case networkservice 0x3 0x10 'NT AUTHORITY\NetworkService' Account=networkservice StartType=manual
reg_case delayed 0x2 0x110 "" StartType=delayed
dir="$BB_TMP/delayed"
if quiet wine "$BB_BIN/svctimer.exe" "${tag}delayed" delayedstart; then
    bb_assert_eq "delayed=1" "$(tr -d '\r\n' <"$BB_TMP/out")" "the delayed flag as the manager reports it"
    log_has "$dir" "delayed automatic start rc=1"
else
    log_has "$dir" "delayed automatic start rc=0 (87)"
fi
pass
# A disabled service does not start.
expect_rc 6 "/start of a disabled service" "$BB_TMP/disabled" /start

# ---------------------------------------------------------------- service /check
chk="$BB_TMP/check"
mkdir -p "$chk"
cp "$BB_BIN/service.exe" "$chk/"
printf 'AppName=x\r\nAppExe=a.exe\r\nAppHelp=h|1\r\nAppRegKey=k\r\nStopMethod=ctrlc\r\nStopTimout=5\r\n' >"$chk/service.cfg"
rc=0
quiet timeout 60 wine "$chk/service.exe" /check || rc=$?
bb_assert_eq 0 "$rc" "exit code of /check with a warning only"
bb_assert_eq "service.cfg:6: warning: unknown key \"StopTimout\" (ignored); did you mean StopTimeout?
service.cfg: service.cfg has no errors." "$(tr -d '\r' <"$BB_TMP/out")" "/check of a good file"
printf 'AppName=x\r\nAppExe=a.exe\r\nno equals\r\nStopMethod=quit\r\n' >"$chk/service.cfg"
rc=0
quiet timeout 60 wine "$chk/service.exe" /check || rc=$?
bb_assert_eq 100 "$rc" "exit code of /check with errors"
bb_assert_eq 'service.cfg:3: error: no "=" in "no equals": every line is key=value
service.cfg:4: error: StopMethod "quit": window, ctrlc, close or terminate
service.cfg: error: AppHelp is missing
service.cfg: error: AppRegKey is missing
service.cfg: error: AppWinClass is missing' "$(tr -d '\r' <"$BB_TMP/out")" "/check of a broken file"
pass

echo "service keys: $passed checks passed"
