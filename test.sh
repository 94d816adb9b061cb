#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test, native and under Wine.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/setup-machine.sh
. tools/build-all.sh
build_all
. tools/wine-env.sh "$BUILD_DIR"
. tools/cups-queue.sh
. tools/home-guard.sh
trap 'wine_stop; cups_stop' EXIT
home_guard_start "$BUILD_DIR/home-guard.stamp"
# The printing tests print to a CUPS queue; Wine sees only queues that exist when its
# session starts.
cups_start
wine_start
export ARVEX_ARTEFACTS="$PWD/$BUILD_DIR/artefacts"
mkdir -p "$ARVEX_ARTEFACTS"
# A loaded machine starts Wine programs slowly: give the GUI driver's waits room.
export GUIDRIVER_TIMEOUT=${GUIDRIVER_TIMEOUT:-60000}
rc=0
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error -j "$JOBS" "$@" || rc=$?
# Tests keep to their own prefix and folders: a shortcut or a file in the home folder
# fails the run.
home_guard_check "$BUILD_DIR/home-guard.stamp" || rc=1
exit $rc
