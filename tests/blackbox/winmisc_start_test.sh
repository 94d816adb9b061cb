#!/bin/bash
# StartProgram starts a real program (the start probe, which writes down how it was
# started): the path quoted unless it is quoted already, hidden for a leading "*", in
# the given working directory with the given title, waiting for the end when asked.
# Usage: winmisc_start_test.sh BIN_DIR
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bb_init "$1"

run="$BB_TMP/run"
probedir="$BB_TMP/Probe Dir"
workdir="$BB_TMP/work"
mkdir -p "$run" "$probedir" "$workdir"
cp "$BB_BIN/winmiscdemo.exe" "$BB_BIN"/setup*.dll "$run/"
cp "$BB_BIN/startprobe.exe" "$probedir/start probe.exe"
cp "$BB_BIN/startprobe.exe" "$run/startprobe.exe"
spaced=$(bb_winpath "$probedir/start probe.exe")
plain=$(bb_winpath "$run/startprobe.exe")

# start MODE PATH ARGS WORKDIR TITLE: the demo's StartProgram, its result in $rc and the
# probe's record (probe.txt in the probe's working directory) in $probe.
start() {
    rm -f "$run/result.txt" "$run/probe.txt" "$workdir/probe.txt"
    bb_start --plain "$run/winmiscdemo.exe" start "$@"
    bb_expect_exit 0 90
    rc=$(tr -d '\r' <"$run/result.txt")
    probe=
    for f in "$run/probe.txt" "$workdir/probe.txt"; do
        [ -f "$f" ] && probe=$(tr -d '\r' <"$f")
    done
    return 0
}
field() { sed -n "s/^$1=//p" <<<"$probe"; }

# check_case PATH ARGS COMMAND_LINE VISIBLE [TITLE]: a waiting start from the demo's folder.
check_case() {
    local path=$1 args=$2 want_cmd=$3 want_visible=$4 title=${5:--}
    start wait "$path" "$args" - "$title"
    bb_assert_eq "rc=1" "$rc" "result of $path $args"
    bb_assert_eq "$want_cmd" "$(field cmdline)" "command line of $path $args"
    bb_assert_eq "$want_visible" "$(field visible)" "window shown for $path"
    bb_assert_eq "$((1 - want_visible))" "$(field useshow)" "show state given for $path"
    [ "$title" = - ] || bb_assert_eq "$title" "$(field title)" "title for $path"
    bb_assert_eq "1" "$(field done)" "ended before StartProgram returned ($path)"
    bb_assert_eq "$(bb_winpath "$run")" "$(field cwd)" "working directory inherited"
}
check_case "$spaced" /service "\"$spaced\" /service" 1 "Probe Title"
check_case "*$spaced" /service "\"$spaced\" /service" 0
check_case "$plain" - "$plain" 1
check_case "$plain" "a b" "\"$plain\" a b" 1

# A path given in quotes is not quoted again.
start waitquoted "$spaced" /service - -
bb_assert_eq "rc=1" "$rc" "result of a quoted path"
bb_assert_eq "\"$spaced\" /service" "$(field cmdline)" "command line of a quoted path"

# The working directory is the one asked for.
start wait "$plain" /service "$(bb_winpath "$workdir")" -
bb_assert_eq "rc=1" "$rc" "result with a working directory"
bb_assert_eq "$(bb_winpath "$workdir")" "$(field cwd)" "working directory"
[ -f "$workdir/probe.txt" ] || bb_fail "the probe did not run in $workdir"

# Without waiting, StartProgram returns while the probe still waits for the demo's
# signal, which the demo gives only after StartProgram has returned.
start nowait "$plain" /service - -
bb_assert_eq "rc=1" "$rc" "result without waiting"
bb_assert_eq "1" "$(field released)" "the probe was still running when StartProgram returned"

# A program that does not exist is not started.
start wait "$(bb_winpath "$run/missing.exe")" /service - -
bb_assert_eq "rc=0" "$rc" "result for a missing program"
bb_assert_eq "" "$probe" "nothing ran"

bb_assert_no_processes
echo "StartProgram: all checks passed"
