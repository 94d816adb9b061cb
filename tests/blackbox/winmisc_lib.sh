# Shared by the winmisc black-box scripts (after lib.sh).

# wm_wait_window GUIDRIVER_WINDOW_OPTIONS...: waits for the last started program's window.
# A program's virtual desktop exists only once the program has connected to it, and the
# driver gives up at once on a desktop that does not exist (yet): ask again meanwhile.
wm_wait_window() {
    local i
    for i in $(seq 100); do
        if bb_try wait-window "$@" >/dev/null 2>"$BB_TMP/wait.err"; then
            return 0
        fi
        grep -q "no desktop" "$BB_TMP/wait.err" || break
        kill -0 "$BB_PID" 2>/dev/null || break
        sleep 0.1
    done
    bb_fail "guidriver wait-window $* failed: $(tr -d '\r' <"$BB_TMP/wait.err")"
}
