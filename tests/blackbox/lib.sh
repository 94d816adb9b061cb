# Helpers for black-box tests that run the real programs under Wine.
# A test script starts with
#     set -euo pipefail
#     . "$(dirname "$0")/lib.sh"
#     bb_init "$1"        # the folder of the built programs, passed by add_test
# and needs the Wine environment of test.sh (or tools/wine-env.sh and wine_start).
#
# Programs start through guidriver's launcher, so the test knows their Windows process
# id and their full 32-bit exit code. (Plain `wine prog.exe &` works too, but its Unix
# exit status is the exit code modulo 256, and its Windows process id is unknown.)
# GUI programs start inside a virtual desktop of this test's own, on an Xvfb display of
# its own, so neither window searches nor screenshots meet other tests' windows. With
# BB_DESKTOP=0 or bb_start --plain they start on Wine's shared default desktop and
# display instead, unframed, where tests running in parallel can see each other.
# A failing helper prints FAIL and the test script's line, and ends the test (inside
# "$(...)" it ends only that subshell: its FAIL line is the first one printed).
# Everything the test started is ended on exit.

BB_LIB=${BASH_SOURCE[0]}

# bb_init BIN_DIR: sets BB_BIN, BB_TEST, BB_ARTEFACTS (this test's folder of screenshots
# and program output, below $ARVEX_ARTEFACTS) and the clean-up on exit.
bb_init() {
    BB_BIN=$(cd "${1:?bb_init needs the folder of the built programs}" && pwd)
    BB_TEST=$(basename "$0" .sh)
    [ -n "${WINEPREFIX:-}" ] || bb_fail "no Wine environment: run through test.sh, or source tools/wine-env.sh and wine_start"
    BB_ARTEFACTS="${ARVEX_ARTEFACTS:-$BB_BIN/../artefacts}/$BB_TEST"
    mkdir -p "$BB_ARTEFACTS"
    BB_TMP=$(mktemp -d "${TMPDIR:-/tmp}/bb-$BB_TEST.XXXXXX")
    BB_DESKTOP=${BB_DESKTOP:-1}
    BB_DESKTOP_NAME="bb-$BB_TEST-$$"
    BB_DRIVER_DESKTOP=
    BB_SHARED_DISPLAY=${DISPLAY:-}
    BB_OWN_DISPLAY=
    BB_LAST_DISPLAY=$BB_SHARED_DISPLAY
    BB_XVFB_PID=
    BB_STARTED=()
    BB_ON_EXIT=()
    BB_COUNT=0
    trap bb_cleanup EXIT
    # Bash runs no EXIT trap when a signal ends it: make the usual ones an exit.
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
}

# Where the test script called in: the first frame outside this file.
bb_where() {
    local i
    for ((i = 1; i < ${#BASH_SOURCE[@]}; i++)); do
        if [ "${BASH_SOURCE[i]}" != "$BB_LIB" ]; then
            echo "${BASH_SOURCE[i]}:${BASH_LINENO[i - 1]}"
            return
        fi
    done
    echo "?"
}

bb_fail() {
    echo "FAIL $(bb_where): $*" >&2
    exit 1
}

# bb_winpath PATH: the Windows name of a Unix path (Wine's Z: drive is the Unix root).
bb_winpath() {
    local p
    p=$(realpath -m "$1")
    printf 'Z:%s' "${p//\//\\}"
}

# bb_reg ARGS...: Wine's reg tool (add, delete, query ...); its output, without CRs, in
# BB_TMP/reg.out, its exit status returned. Through files: Wine's background processes
# must not hold a caller's pipe.
bb_reg() {
    local rc=0
    wine reg "$@" </dev/null >"$BB_TMP/reg.raw" 2>/dev/null || rc=$?
    tr -d '\r' <"$BB_TMP/reg.raw" >"$BB_TMP/reg.out"
    return $rc
}

# bb_reg_value KEY NAME: one value as "TYPE DATA" (e.g. "REG_SZ hello"); nothing, and
# status 1, when the key or the value is missing.
bb_reg_value() {
    bb_reg query "$1" /v "$2" || return 1
    # The name goes into the pattern as it stands: its pattern characters escaped.
    local name
    name=$(printf '%s' "$2" | sed 's/[][\.*^$/]/\\&/g')
    sed -n "s/^ *$name \{2,\}\(REG_[A-Z_]*\) *\(.*\)\$/\1 \2/p" "$BB_TMP/reg.out"
}

# bb_reg_has_key KEY: status 0 when the key exists.
bb_reg_has_key() {
    bb_reg query "$1"
}

# bb_reg_delete KEY [NAME]: removes the key (or only its value NAME); missing is no error.
bb_reg_delete() {
    if [ -n "${2:-}" ]; then
        bb_reg delete "$1" /v "$2" /f || true
    else
        bb_reg delete "$1" /f || true
    fi
}

# A display of this test's own, the size of the shared one.
bb_own_display() {
    [ -n "$BB_XVFB_PID" ] && return 0
    local fdfile="$BB_TMP/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 3>"$fdfile" &
    BB_XVFB_PID=$!
    local i
    for i in $(seq 100); do
        [ -s "$fdfile" ] && break
        kill -0 "$BB_XVFB_PID" 2>/dev/null || bb_fail "Xvfb did not start"
        sleep 0.1
    done
    [ -s "$fdfile" ] || bb_fail "Xvfb gave no display number"
    BB_OWN_DISPLAY=":$(tr -d '\n' <"$fdfile")"
}

# bb_start [--plain] PROGRAM [ARGS...]: starts PROGRAM (a name in BB_BIN, a path, or a
# Windows path such as M:\\prog.exe) in
# the background, stdio detached (output goes to BB_ARTEFACTS/NAME-N.log). Sets BB_PID
# (the Unix process that waits for it) and BB_WINPID (its Windows process id).
bb_start() {
    local desktop=$BB_DESKTOP
    if [ "${1:-}" = --plain ]; then
        desktop=0
        shift
    fi
    local prog=${1:?bb_start needs a program}
    shift
    # A Windows path ("M:\\x.exe") is started under that name, as it stands.
    local winprog=
    if [[ "$prog" =~ ^[A-Za-z]:\\ ]]; then
        winprog=$prog
    else
        [ "${prog#*/}" != "$prog" ] || prog="$BB_BIN/$prog"
        [ -f "$prog" ] || bb_fail "no program $prog"
        winprog=$(bb_winpath "$prog")
    fi
    BB_COUNT=$((BB_COUNT + 1))
    local name info log
    name=$(basename "${prog//\\//}" .exe)-$BB_COUNT
    info="$BB_TMP/$name.info"
    log="$BB_ARTEFACTS/$name.log"
    local opts=(--info "$(bb_winpath "$info")")
    BB_DRIVER_DESKTOP=
    BB_LAST_DISPLAY=$BB_SHARED_DISPLAY
    if [ "$desktop" = 1 ]; then
        bb_own_display
        opts+=(--desktop "$BB_DESKTOP_NAME,1024x768")
        BB_DRIVER_DESKTOP=$BB_DESKTOP_NAME
        BB_LAST_DISPLAY=$BB_OWN_DISPLAY
    fi
    [ -n "$BB_LAST_DISPLAY" ] || bb_fail "no DISPLAY for a plain start"
    DISPLAY=$BB_LAST_DISPLAY wine "$BB_BIN/guidriver.exe" launch "${opts[@]}" -- "$winprog" "$@" </dev/null >"$log" 2>&1 &
    BB_PID=$!
    BB_STARTED+=("$BB_PID:$info")
    local i
    for i in $(seq 300); do
        grep -q '^pid=' "$info" 2>/dev/null && break
        kill -0 "$BB_PID" 2>/dev/null || bb_fail "$prog did not start: $(cat "$log")"
        sleep 0.1
    done
    BB_WINPID=$(sed -n 's/^pid=//p' "$info" 2>/dev/null)
    [ -n "$BB_WINPID" ] || bb_fail "$prog did not start within 30 s"
}

# bb_wait [TIMEOUT_S] [PID]: waits for the program (default: the last started) to end and
# sets BB_EXIT to its exit code. The default wait allows for a loaded two-core machine.
bb_wait() {
    local timeout=${1:-60} pid=${2:-$BB_PID} entry info= t
    for entry in "${BB_STARTED[@]}"; do
        [ "${entry%%:*}" = "$pid" ] && info=${entry#*:}
    done
    [ -n "$info" ] || bb_fail "bb_wait: $pid was not started by bb_start"
    for ((t = 0; t < timeout * 10; t++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && bb_fail "program $pid still running after $timeout s"
    wait "$pid" 2>/dev/null || true
    BB_EXIT=$(sed -n 's/^exit=//p' "$info")
    [ -n "$BB_EXIT" ] || bb_fail "program $pid ended without an exit code (the launcher was killed?)"
}

# bb_expect_exit CODE [TIMEOUT_S]: waits for the last started program and checks its exit code.
bb_expect_exit() {
    bb_wait "${2:-60}"
    [ "$BB_EXIT" = "$1" ] || bb_fail "exit code: expected $1, got $BB_EXIT"
}

# bb_try ARGS...: runs guidriver on the last started program's desktop and display; its
# output on stdout, its messages on stderr, its exit status returned. Output goes through
# files, not pipes, so a Wine process started meanwhile cannot hold a caller's pipe open.
bb_try() {
    local rc=0
    DISPLAY=$BB_LAST_DISPLAY GUIDRIVER_DESKTOP=$BB_DRIVER_DESKTOP wine "$BB_BIN/guidriver.exe" "$@" \
        </dev/null >"$BB_TMP/drive.out" 2>"$BB_TMP/drive.err" || rc=$?
    cat "$BB_TMP/drive.out"
    cat "$BB_TMP/drive.err" >&2
    return $rc
}

# bb_drive ARGS...: like bb_try, and a failing command fails the test.
bb_drive() {
    bb_try "$@" 2>/dev/null || bb_fail "guidriver $* failed: $(tr -d '\r' <"$BB_TMP/drive.err")"
}

# bb_msgbox ANSWER [OPTIONS...]: answers a message box of the last started program (found
# by its Windows process id, so no other program's box is ever taken) and prints its text.
bb_msgbox() {
    bb_drive msgbox --pid "$BB_WINPID" --answer "${1:?bb_msgbox needs an answer}" "${@:2}"
}

# bb_screenshot NAME: the last started program's display, as BB_ARTEFACTS/NAME.png, once
# pending paints are done.
bb_screenshot() {
    local file="$BB_ARTEFACTS/${1:?bb_screenshot needs a name}.png"
    bb_try redraw >/dev/null 2>&1 || true
    import -display "$BB_LAST_DISPLAY" -window root "$file" </dev/null >/dev/null 2>&1 ||
        bb_fail "screenshot $1 failed"
    [ -s "$file" ] || bb_fail "screenshot $1 is empty"
}

# bb_check DESCRIPTION COMMAND...: the command must succeed.
bb_check() {
    local what=$1
    shift
    "$@" || bb_fail "$what"
}

bb_assert_eq() {
    [ "$1" = "$2" ] || bb_fail "${3:-value}: expected \"$1\", got \"$2\""
}

bb_assert_contains() {
    case "$1" in
    *"$2"*) ;;
    *) bb_fail "${3:-value}: \"$1\" does not contain \"$2\"" ;;
    esac
}

# Nothing this test started is still running: launchers, their programs, the desktop.
bb_assert_no_processes() {
    local entry pid info winpid exe
    for entry in "${BB_STARTED[@]}"; do
        pid=${entry%%:*}
        info=${entry#*:}
        kill -0 "$pid" 2>/dev/null && bb_fail "launcher $pid still running"
        # The launcher writes the exit code only after waiting on the process handle.
        # Without it, look the process up by id and program name: Wine reuses ids of
        # ended processes, which other tests' programs may hold by now.
        grep -q '^exit=' "$info" 2>/dev/null && continue
        winpid=$(sed -n 's/^pid=//p' "$info")
        exe=$(sed -n 's/^exe=//p' "$info")
        bb_wait_process_gone "$winpid" "$exe" || bb_fail "Windows process $winpid ($exe) still running"
    done
    bb_wait_desktop_gone
}

# bb_wait_process_gone WINPID [EXE]: a program that was told to end may take a moment on
# a loaded machine; 1 when it is still there after 30 s.
bb_wait_process_gone() {
    local t opts=(--pid "$1")
    [ -n "${2:-}" ] && opts+=(--exe "$2")
    for ((t = 0; t < 60; t++)); do
        [ -z "$(BB_DRIVER_DESKTOP= bb_try list-processes "${opts[@]}")" ] && return 0
        sleep 0.5
    done
    return 1
}

# A virtual desktop's explorer ends by itself shortly after the desktop's last program.
bb_wait_desktop_gone() {
    local t pids
    [ -n "$BB_OWN_DISPLAY" ] || return 0
    for ((t = 0; t < 100; t++)); do
        pids=$(bb_desktop_pids) || return 0
        [ -z "$pids" ] && return 0
        sleep 0.1
    done
    bb_fail "desktop $BB_DESKTOP_NAME still has processes: $(echo $pids)"
}

# Windows process ids owning windows on this test's desktop; fails when it is gone.
bb_desktop_pids() {
    DISPLAY=$BB_OWN_DISPLAY GUIDRIVER_DESKTOP=$BB_DESKTOP_NAME wine "$BB_BIN/guidriver.exe" list-windows --hidden --timeout 0 \
        </dev/null >"$BB_TMP/desktop.out" 2>/dev/null || return 1
    sed -n 's/.* pid=\([0-9]*\) .*/\1/p' "$BB_TMP/desktop.out" | sort -u
}

bb_kill_winpid() {
    wine "$BB_BIN/guidriver.exe" kill --pid "$1" </dev/null >/dev/null 2>&1 || true
}

# bb_quiet_locale: bash itself lacks the locales that Wine's programs are started in (a
# test's own LOCPATH), and says so for each command started with such an LC_ALL: those
# lines are left out of the test's error output.
bb_quiet_locale() {
    exec 3>&2 2> >(grep -v 'setlocale: LC_ALL' >&3)
}

# bb_on_exit COMMAND: runs COMMAND (a function name) at the end of the test, after its
# programs have been ended, failing or not: for registry keys and files it made, servers
# it started. The test's own exit status stays the test's result.
bb_on_exit() {
    BB_ON_EXIT+=("$1")
}

bb_cleanup() {
    local rc=$? entry pid info winpid hook
    for entry in "${BB_STARTED[@]}"; do
        pid=${entry%%:*}
        info=${entry#*:}
        if kill -0 "$pid" 2>/dev/null; then
            winpid=$(sed -n 's/^pid=//p' "$info")
            [ -n "$winpid" ] && bb_kill_winpid "$winpid"
            kill "$pid" 2>/dev/null || true
        fi
        wait "$pid" 2>/dev/null || true
    done
    if [ -n "$BB_OWN_DISPLAY" ]; then
        for winpid in $(bb_desktop_pids 2>/dev/null); do bb_kill_winpid "$winpid"; done
    fi
    if [ -n "$BB_XVFB_PID" ]; then
        kill "$BB_XVFB_PID" 2>/dev/null || true
        wait "$BB_XVFB_PID" 2>/dev/null || true
    fi
    for hook in "${BB_ON_EXIT[@]}"; do "$hook" || true; done
    rm -rf "$BB_TMP"
    exit $rc
}
