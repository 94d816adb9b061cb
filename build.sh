#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the main job under Wine.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/setup-machine.sh
. tools/build-all.sh
build_all
bash tools/main-job.sh "$BUILD_DIR"
