#!/usr/bin/env bash
# Fails when a shipped file is larger than its budget, and prints every size.
# Usage: check-sizes.sh FILE LIMIT [FILE LIMIT]...
set -euo pipefail
bad=0
while [ $# -ge 2 ]; do
    size=$(stat -c %s "$1")
    if [ "$size" -gt "$2" ]; then
        echo "$(basename "$1"): $size bytes, over its budget of $2"
        bad=1
    else
        echo "$(basename "$1"): $size bytes (budget $2)"
    fi
    shift 2
done
exit "$bad"
