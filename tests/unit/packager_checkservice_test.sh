#!/usr/bin/env bash
# packager --check-service FILE: the check service.exe makes of service.cfg, with its
# messages by line and its exit codes (0 passed, 1 errors, 3 not readable).
# Usage: packager_checkservice_test.sh PACKAGER
set -euo pipefail
packager=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/checkservice.XXXXXX")
trap 'rm -rf "$work"' EXIT
good='AppName=Demo\r\nAppExe=demo.exe\r\nAppHelp=demo|1000\r\nAppRegKey=Demo\r\nAppWinClass=ArvexDemo\r\n'
fails=0
# case WANT_EXIT WANT_LINE CONTENT (printf format)
case_() {
    local want=$1 line=$2 rc=0
    printf "$3" >"$work/service.cfg"
    "$packager" --check-service "$work/service.cfg" >"$work/out" 2>&1 || rc=$?
    if [ "$rc" != "$want" ] || { [ -n "$line" ] && ! grep -qF -- "$line" "$work/out"; } ||
        { [ -z "$line" ] && [ -s "$work/out" ]; }; then
        echo "FAIL: want exit $want and '$line', got $rc: $(cat "$work/out")"
        fails=$((fails + 1))
    fi
}
case_ 0 "" "$good"
case_ 0 'warning: unknown key "StopTimout"' "${good}StopTimout=5\r\n"
case_ 1 'service.cfg:6: error: no "="' "${good}no equals\r\n"
case_ 1 'service.cfg:6: error: StopMethod "quit"' "${good}StopMethod=quit\r\n"
case_ 1 'service.cfg:6: error: a password does not belong' "${good}Password=x\r\n"
case_ 1 'service.cfg:2: error: AppExe: "\d" is no escape' 'AppName=D\r\nAppExe=a\\\\b\\demo.exe\r\n'
case_ 1 'service.cfg: error: AppHelp is missing' 'AppName=D\r\nAppExe=d.exe\r\n'
rc=0
"$packager" --check-service "$work/missing.cfg" >"$work/out" 2>&1 || rc=$?
[ "$rc" = 3 ] || { echo "FAIL: a missing file gave $rc"; fails=$((fails + 1)); }
[ "$fails" = 0 ] && echo "packager --check-service: all cases passed"
exit "$fails"
