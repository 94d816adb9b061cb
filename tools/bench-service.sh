#!/usr/bin/env bash
# Start and stop latency of service.exe (serving the demo program) against the smallest
# possible service, built here from tools/bench/minservice.c, both under Wine's service
# control manager in one session: the two take turns, each request made by svctimer
# straight to the manager, timed from the request until the manager reports "running"
# or "stopped" (the stop a second after the start, when the demo program has its
# window). A measurement, not a test. It starts and ends its own Wine session on the
# build's prefix: run it while no test uses that prefix.
# Usage: tools/bench-service.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-15}
bin="$build/win/bin"
for f in service.exe servicedemo.exe svctimer.exe; do
    [ -f "$bin/$f" ] || { echo "no $bin/$f: build first (bash build.sh)" >&2; exit 2; }
done
. tools/wine-env.sh "$build"
work=$(mktemp -d "$PWD/$build/bench-service.XXXXXX")
svc="ArvexBenchSvc$$"
min="ArvexBenchMin$$"
winpath() { printf 'Z:%s' "$(realpath -m "$1" | tr / '\\')"; }
quiet() { "$@" </dev/null >"$work/out" 2>&1; }
cleanup() {
    for name in "$svc" "$min"; do
        quiet wine sc stop "$name" || true
        quiet wine "$bin/svctimer.exe" "$name" 1 15000 || true
        quiet wine sc delete "$name" || true
    done
    wine_stop
    rm -rf "$work"
}
trap cleanup EXIT
wine_start

i686-w64-mingw32-gcc -O2 -s -o "$work/minservice.exe" tools/bench/minservice.c
cp "$bin/service.exe" "$bin/servicedemo.exe" "$work/"
printf 'AppName=%s\r\nAppExe=servicedemo.exe\r\nAppHelp=servicedemo|1000\r\nAppRegKey=%s\r\nAppWinClass=ArvexServiceDemo\r\n' \
    "$svc" "$svc" >"$work/service.cfg"
quiet wine "$work/service.exe" /install
quiet wine sc create "$min" binPath= "$(winpath "$work/minservice.exe")"

# measure NAME STATE --start|--stop: milliseconds from the request to STATE.
measure() {
    quiet wine "$bin/svctimer.exe" "$1" "$2" 30000 "$3" || { echo "$1 did not reach $2: $(cat "$work/out")" >&2; exit 1; }
    sed -n 's/.*ms=\([0-9.]*\).*/\1/p' "$work/out" | tr -d '\r'
}
: >"$work/times"
for ((i = 0; i < runs + 1; i++)); do
    # Alternating who goes first; the first round warms both up and is not counted.
    if ((i % 2)); then order="$svc $min"; else order="$min $svc"; fi
    for name in $order; do
        s=$(measure "$name" 4 --start)
        # The served program needs its time to open its window; the stop is timed once it runs.
        sleep 1
        t=$(measure "$name" 1 --stop)
        ((i == 0)) || echo "$name $s $t" >>"$work/times"
    done
done
awk -v svc="$svc" -v min="$min" '
    function median(a, n,   i, j, t) {
        for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j-1] > a[j]; j--) { t = a[j]; a[j] = a[j-1]; a[j-1] = t }
        return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    $1 == svc { ns++; ss[ns] = $2; st[ns] = $3 }
    $1 == min { nm++; ms[nm] = $2; mt[nm] = $3 }
    END {
        a = median(ss, ns); b = median(ms, nm); c = median(st, ns); d = median(mt, nm)
        printf "runs: %d each, interleaved; medians in ms\n", ns
        printf "start -> running:  service.exe %.1f   minimal service %.1f   ratio %.2f\n", a, b, a / b
        printf "stop  -> stopped:  service.exe %.1f   minimal service %.1f   ratio %.2f\n", c, d, c / d
    }' "$work/times"
