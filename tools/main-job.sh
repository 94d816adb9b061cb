#!/usr/bin/env bash
# The main job: starts the programs through the frame under Wine.
set -euo pipefail
BUILD_DIR=${1:-build}
echo "main job: nothing to run yet"
