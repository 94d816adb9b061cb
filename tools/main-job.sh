#!/usr/bin/env bash
# The main job: starts the programs through the frame under Wine, as a user would.
set -euo pipefail
BUILD_DIR=${1:-build}
. tools/wine-env.sh "$BUILD_DIR"
trap wine_stop EXIT
wine_start

BIN="$WINE_BUILD_DIR/win/bin"
RUN="$WINE_BUILD_DIR/mainjob"
rm -rf "$RUN"
mkdir -p "$RUN"
cp "$BIN"/setup.exe "$BIN"/setup*.dll "$RUN"/

echo "== setup.exe /LOGIT (loads its language library)"
rc=0
(cd "$RUN" && timeout 60 wine setup.exe /LOGIT </dev/null >/dev/null 2>&1) || rc=$?
echo "setup.exe exit code: $rc"
sed 's/^/    /' "$RUN/logit.log"
[ "$rc" -eq 0 ]
