#!/bin/bash
# service.exe's supervision of the served program under Wine's real service control
# manager: restarts after the program ended by itself, with the growing delay and the
# hourly limit; the stop time-out for a program that ignores the quit message or hangs;
# the recovery actions at install; a broken service.cfg at a start by the manager.
# Usage: service_supervision_test.sh DIR_OF_service.exe_servicedemo.exe_svctimer.exe_guidriver.exe
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bb_init "$1"

tag="ArvexSupTest$$"
. "$(dirname "$0")/service_lib.sh"

bb_on_exit cleanup_services

# site NAME KEY=VALUE...: a folder with the service and the demo, logging on.
site() {
    local n=$1 dir="$BB_TMP/$1"
    shift
    make_site "$dir" "$tag$n"
    # A window class of its own: the other service script's demos run beside these.
    echo "ArvexSupDemo$n" >"$dir/servicedemo.class"
    write_cfg "$dir/service.cfg" "$tag$n" "AppWinClass=ArvexSupDemo$n" "$@"
    # Each process its own log: the command and the service process run side by side.
    printf '/LOGIT:UNIQUE\r\n' >"$dir/commandline.ini"
    installed+=("$tag$n")
    expect_rc 0 "/install of $n" "$dir" /install
}

ticks() { sed -n "s/^$2 tick=//p" "$1/servicedemo.log" | tr -d '\r'; }

# ---------------------------------------------------------------- restarts
# The demo ends by itself half a second after each start; two restarts an hour are
# allowed, one second and then two seconds after the end; then the service stops.
site restart RestartOnExit=1 RestartDelay=1 RestartDelayMax=2 RestartsPerHour=2
dir="$BB_TMP/restart"
echo 500 >"$dir/servicedemo.exitafter"
expect_rc 0 "/start" "$dir" /start
wait_state "${tag}restart" 4
for ((t = 0; t < 300; t++)); do
    [ "$(state "${tag}restart")" = 1 ] && break
    sleep 0.1
done
[ "$(state "${tag}restart")" = 1 ] ||
    bb_fail "state after the last allowed restart: $(state "${tag}restart"); the demo: $(tr -d '\r' <"$dir/servicedemo.log" | tr '\n' ' '); the service: $(cat "$dir"/LOGIT_*.log 2>/dev/null | tr -d '\r' | grep -e APPSERVICE -e 'START PROGRAM' -e SetStatus | tail -12 | tr '\n' ' ')"
mapfile -t started < <(ticks "$dir" started)
mapfile -t ended < <(ticks "$dir" ended)
bb_assert_eq 3 "${#started[@]}" "starts of the demo"
bb_assert_eq 3 "${#ended[@]}" "ends of the demo"
for i in 1 2; do
    gap=$((started[i] - ended[i - 1]))
    [ "$gap" -ge $((i * 1000 - 100)) ] || bb_fail "restart $i came ${gap} ms after the end, expected ${i} s"
done
log_has "$dir" "ended by itself; restart 1 in 1 s"
log_has "$dir" "ended by itself; restart 2 in 2 s"
log_has "$dir" "2 restarts within an hour, the service stops"
# The limit is an error of its own for the manager and for every tool that asks it.
quiet wine "$BB_BIN/svctimer.exe" "${tag}restart" exitcodes
bb_assert_eq "win32=1066 specific=101" "$(tr -d '\r\n' <"$BB_TMP/out")" "exit codes after the restart limit"
pass

# Without RestartOnExit the service stops when the program ends, as before.
site norestart
dir="$BB_TMP/norestart"
echo 300 >"$dir/servicedemo.exitafter"
expect_rc 0 "/start" "$dir" /start
wait_state "${tag}norestart" 1
sleep 1
bb_assert_eq 1 "$(ticks "$dir" started | wc -l)" "starts without RestartOnExit"
quiet wine "$BB_BIN/svctimer.exe" "${tag}norestart" exitcodes
bb_assert_eq "win32=0 specific=1" "$(tr -d '\r\n' <"$BB_TMP/out")" "exit codes after the program ended by itself"
pass

# A stop request ends the restarts: the program is not started again.
site stopped RestartOnExit=1 RestartDelay=0 RestartsPerHour=60
dir="$BB_TMP/stopped"
expect_rc 0 "/start" "$dir" /start
wait_demo_started "$dir"
timed "${tag}stopped" 1 "$dir" /stop
sleep 1
bb_assert_eq 1 "$(ticks "$dir" started | wc -l)" "starts after a stop with RestartOnExit"
pass

# ---------------------------------------------------------------- stop time-out
# A program that ignores WM_QUIT is asked to close its window after the time-out. (A
# window of a service process takes Wine about two seconds to destroy, hence 4 s.)
site ignorequit StopTimeout=4
dir="$BB_TMP/ignorequit"
: >"$dir/servicedemo.ignorequit"
expect_rc 0 "/start" "$dir" /start
wait_demo_started "$dir"
timed "${tag}ignorequit" 1 "$dir" /stop
bb_assert_contains "$(tr -d '\r' <"$dir/servicedemo.log")" "quit ignored" "the demo got the quit message"
[ -n "$(ticks "$dir" close)" ] || bb_fail "the demo was not asked to close its window"
[ -n "$(ticks "$dir" ended)" ] || bb_fail "the demo did not end after closing its window"
log_has "$dir" "StopTimeout 4 s: closing"
pass

# A program that ignores closing too is ended after twice the time-out.
site hang StopTimeout=1
dir="$BB_TMP/hang"
: >"$dir/servicedemo.hang"
expect_rc 0 "/start" "$dir" /start
wait_demo_started "$dir"
timed "${tag}hang" 1 "$dir" /stop
[ -n "$(ticks "$dir" close)" ] || bb_fail "the hung demo was not asked to close its window"
[ -z "$(ticks "$dir" ended)" ] || bb_fail "the hung demo ended by itself"
log_has "$dir" "StopTimeout 1 s: ending servicedemo.exe rc=1"
pass

# ---------------------------------------------------------------- recovery actions
site recovery Recovery=1 RecoveryDelay=7
dir="$BB_TMP/recovery"
log_has "$dir" "APPSERVICE::Install recovery reset=86400 actions=1/7000,1/7000,1/7000 rc=1"
# Wine accepts the actions but neither keeps nor reports them (QueryServiceConfig2
# answers ERROR_INVALID_LEVEL); where the manager reports them they must match.
if quiet wine "$BB_BIN/svctimer.exe" "${tag}recovery" failureactions; then
    bb_assert_eq "reset=86400 actions=1/7000,1/7000,1/7000" "$(tr -d '\r\n' <"$BB_TMP/out")" "failure actions"
fi
pass

# ---------------------------------------------------------------- broken service.cfg
# Started by the manager, a service.cfg that cannot be used ends the start with the
# service-specific exit code (a box would have kept it in "start pending"), and its
# process ends (a box nobody sees would keep it for ever: the service's windows live in
# a window station of their own, out of the driver's sight); a start by hand still
# shows the box. The service runs under a name of its own here, to find its process.
site broken
dir="$BB_TMP/broken"
cp "$dir/service.exe" "$dir/svcbroken.exe"
expect_rc 0 "/uninstall of broken" "$dir" /uninstall
rc=0
quiet timeout 60 wine "$dir/svcbroken.exe" /install || rc=$?
bb_assert_eq 0 "$rc" "exit code of /install as svcbroken.exe"
gone() {
    local t
    for ((t = 0; t < 100; t++)); do
        [ -z "$(BB_DRIVER_DESKTOP= bb_try list-processes --exe svcbroken.exe)" ] && return 0
        sleep 0.1
    done
    bb_fail "$1: the service process did not end"
}
good=$(printf 'AppName=%sbroken\r\nAppExe=servicedemo.exe\r\nAppHelp=servicedemo|1000\r\nAppRegKey=x\r\nAppWinClass=ArvexSupDemobroken\r\n' "$tag")
broken_cases=(
    "no equals sign|$good"$'\r\nthis line has no equals sign\r\n'
    "a key missing|$(grep -v AppRegKey <<<"$good")"
    "a class without Arvex|${good/ArvexSupDemobroken/SupDemobroken}"
    "an unknown escape|$good"$'\r\nStdoutLog=logs\\out.log\r\n'
    "a stop method misspelt|$good"$'\r\nStopMethod=quit\r\n'
    "a named account|$good"$'\r\nAccount=someone\r\n'
    "a password|$good"$'\r\nPassword=secret\r\n'
    "a key twice|$good"$'\r\nAppExe=other.exe\r\n'
)
for c in "${broken_cases[@]}"; do
    what=${c%%|*}
    printf '%s' "${c#*|}" >"$dir/service.cfg"
    quiet wine "$BB_BIN/svctimer.exe" "${tag}broken" 1 30000 --start ||
        bb_fail "$what: the service did not reach stopped: $(tr -d '\r' <"$BB_TMP/out")"
    echo "$what: stopped after $(sed -n 's/.*ms=\([0-9.]*\).*/\1/p' "$BB_TMP/out" | tr -d '\r') ms, states $(sed -n 's/.*seen=\([0-9,]*\).*/\1/p' "$BB_TMP/out")"
    quiet wine "$BB_BIN/svctimer.exe" "${tag}broken" exitcodes
    bb_assert_eq "win32=1066 specific=100" "$(tr -d '\r\n' <"$BB_TMP/out")" "exit codes of the failed start ($what)"
    gone "$what"
    pass
done
# Random bytes: no box, the same exit codes.
head -c 2000 /dev/urandom >"$dir/service.cfg"
quiet wine "$BB_BIN/svctimer.exe" "${tag}broken" 1 30000 sc start "${tag}broken" ||
    bb_fail "random bytes: the service did not reach stopped"
quiet wine "$BB_BIN/svctimer.exe" "${tag}broken" exitcodes
bb_assert_eq "win32=1066 specific=100" "$(tr -d '\r\n' <"$BB_TMP/out")" "exit codes of the failed start (random bytes)"
gone "random bytes"
pass
write_cfg "$dir/service.cfg" "${tag}broken" AppWinClass=
quiet wine "$BB_BIN/svctimer.exe" "${tag}broken" 1 30000 sc start "${tag}broken" ||
    bb_fail "the service with a broken service.cfg did not reach stopped: $(tr -d '\r' <"$BB_TMP/out")"
log_has "$dir" "SERVICE: start failed (100): Service.cfg not found or wrong"
log_has "$dir" "SERVICE: event log 100 rc=1"
bb_start --plain "$dir/service.exe"
shown=$(bb_drive msgbox --pid "$BB_WINPID" --title "Arvex Service Controller" --answer ok | tr -d '\r')
bb_assert_eq "$(printf 'Service.cfg not found or wrong\n\nAppWinClass is missing')" "$shown" "the box of a start by hand"
bb_expect_exit 100
write_cfg "$dir/service.cfg" "${tag}broken" AppWinClass=ArvexSupDemobroken
pass

echo "service supervision: $passed checks passed"
