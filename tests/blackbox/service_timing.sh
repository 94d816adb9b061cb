#!/bin/bash
# How long "service /start" takes until the service control manager reports running,
# and "service /stop" until it reports stopped, over repeated runs with the demo
# program. A measurement, not a test: run it by hand inside a started Wine session.
# Usage: service_timing.sh DIR_OF_service.exe_servicedemo.exe_svctimer.exe [RUNS]
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bb_init "$1"
bin=$BB_BIN
runs=${2:-10}
name="ArvexSvcTiming$$"
work=$BB_TMP

quiet() { "$@" </dev/null >"$work/out" 2>&1; }

cleanup() {
    quiet wine sc stop "$name" || true
    quiet wine "$bin/svctimer.exe" "$name" 1 15000 || true
    quiet wine sc delete "$name" || true
}
bb_on_exit cleanup

cp "$bin/service.exe" "$bin/servicedemo.exe" "$work/"
printf 'AppName=%s\r\nAppExe=servicedemo.exe\r\nAppHelp=servicedemo|1000\r\nAppRegKey=%s\r\nAppWinClass=ArvexServiceDemo\r\n' \
    "$name" "$name" >"$work/service.cfg"
quiet wine "$work/service.exe" /install

# measure STATE ARGS...: milliseconds from running service.exe ARGS to STATE.
measure() {
    local want=$1
    shift
    quiet wine "$bin/svctimer.exe" "$name" "$want" 30000 "$(bb_winpath "$work/service.exe")" "$@"
    sed -n 's/.*ms=\([0-9.]*\).*/\1/p' "$work/out" | tr -d '\r'
}

summary() {
    sort -n | awk -v what="$1" '{ v[NR] = $1; s += $1 }
        END { printf "%-22s runs=%d min=%.0f median=%.0f mean=%.0f max=%.0f ms\n",
              what, NR, v[1], (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), s / NR, v[NR] }'
}

: >"$work/start.ms"
: >"$work/stop.ms"
for ((i = 0; i < runs; i++)); do
    measure 4 /start >>"$work/start.ms"
    measure 1 /stop >>"$work/stop.ms"
done
summary "/start -> running" <"$work/start.ms"
summary "/stop -> stopped" <"$work/stop.ms"
