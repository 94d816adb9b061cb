# Sourced by the mail scripts after lib.sh's bb_init: the loopback SMTP servers of
# smtpservers.py, started and stopped by the script.
SERVERS="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/smtpservers.py"
PY=/usr/bin/python3
SERVER_PIDS=()

# server NAME ARGS...: starts smtpservers.py; sets PORT once it listens.
server() {
    local portfile="$BB_TMP/$1.port"
    shift
    rm -f "$portfile"
    $PY "$SERVERS" "$@" "$portfile" </dev/null >>"$BB_ARTEFACTS/servers.log" 2>&1 &
    SERVER_PIDS+=($!)
    local i
    for i in $(seq 100); do
        [ -s "$portfile" ] && break
        sleep 0.1
    done
    [ -s "$portfile" ] || bb_fail "server $* did not start"
    PORT=$(cat "$portfile")
}

stop_servers() {
    local p
    for p in "${SERVER_PIDS[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
    SERVER_PIDS=()
}
