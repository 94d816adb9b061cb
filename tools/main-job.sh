#!/usr/bin/env bash
# The main job: starts the programs through the frame under Wine, as a user would.
set -euo pipefail
BUILD_DIR=${1:-build}
. tools/wine-env.sh "$BUILD_DIR"
. tools/home-guard.sh
trap wine_stop EXIT
home_guard_start "$WINE_BUILD_DIR/home-guard-mainjob.stamp"
wine_start

BIN="$WINE_BUILD_DIR/win/bin"
RUN="$WINE_BUILD_DIR/mainjob"
rm -rf "$RUN"
mkdir -p "$RUN"

echo "== setup.exe installs the sample product (driven through its pages by guidriver)"
ARVEX_ARTEFACTS="$RUN/artefacts" GUIDRIVER_TIMEOUT=60000 bash tools/install-sample.sh "$BIN"

echo "== service.exe with the sample service.cfg: install, start, stop, uninstall"
SVC="$RUN/service"
mkdir -p "$SVC"
cp "$BIN"/service.exe "$BIN"/servicedemo.exe "$BIN"/service.cfg "$BIN"/servicedemo*.ids "$SVC"/
svc() {
    local rc=0
    (cd "$SVC" && timeout 60 wine service.exe "$@" </dev/null >/dev/null 2>&1) || rc=$?
    echo "service $* -> exit code $rc" >&2
    echo "$rc"
}
state() {
    wine sc query ArvexServiceDemo </dev/null 2>/dev/null | tr -d '\r' | sed -n 's/^ *STATE *: *//p'
}
failed=0
[ "$(svc /install)" -eq 0 ] || failed=1
[ "$(svc /start)" -eq 0 ] || failed=1
for _ in $(seq 1 100); do
    [ -s "$SVC/servicedemo.log" ] && break
    sleep 0.2
done
echo "state while it runs: $(state)"
[ "$(svc /stop)" -eq 0 ] || failed=1
for _ in $(seq 1 100); do
    case "$(state)" in 1*) break ;; esac
    sleep 0.2
done
echo "state after stop: $(state)"
[ "$(svc /uninstall)" -eq 0 ] || failed=1
echo "servicedemo.log:"
sed 's/^/    /' "$SVC/servicedemo.log" 2>/dev/null || { echo "    (missing)"; failed=1; }
home_guard_check "$WINE_BUILD_DIR/home-guard-mainjob.stamp" || failed=1
[ "$failed" -eq 0 ]
