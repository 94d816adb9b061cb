# Sourced by the service scripts after lib.sh's bb_init: running service.exe and
# svctimer.exe, site folders with a configuration, the demo's record, and the removal
# of every service a script installed. Set tag before sourcing.

passed=0
installed=()
regkeys=()

pass() { passed=$((passed + 1)); }

# Wine's output goes through files: its background processes must not hold our pipes.
quiet() {
    "$@" </dev/null >"$BB_TMP/out" 2>"$BB_TMP/err"
}

# svc DIR ARGS...: runs DIR/service.exe; its exit code in $rc. A message box would block
# it, so these runs are bounded.
svc() {
    local dir=$1
    shift
    rc=0
    quiet timeout 60 wine "$dir/service.exe" "$@" || rc=$?
}

expect_rc() {
    local want=$1 what=$2
    shift 2
    svc "$@"
    bb_assert_eq "$want" "$rc" "exit code of $what"
    pass
}

# The state the service control manager reports (0: no such service).
state() {
    quiet wine "$BB_BIN/svctimer.exe" "$1"
    tr -d '\r\n' <"$BB_TMP/out"
}

# timed NAME STATE DIR ARGS...: runs service.exe and waits up to 30 s for NAME to reach
# STATE; sets cmdexit (service.exe's exit code), seen (states in order), ms and tick (when STATE was seen).
timed() {
    local name=$1 want=$2 dir=$3
    shift 3
    local line
    quiet wine "$BB_BIN/svctimer.exe" "$name" "$want" 30000 "$(bb_winpath "$dir/service.exe")" "$@" ||
        bb_fail "$name did not reach state $want (line ${BASH_LINENO[0]}): $(tr -d '\r' <"$BB_TMP/out")"
    line=$(tr -d '\r' <"$BB_TMP/out")
    cmdexit=$(sed -n 's/.*exit=\([-0-9]*\).*/\1/p' <<<"$line")
    seen=$(sed -n 's/.*seen=\([0-9,]*\).*/\1/p' <<<"$line")
    ms=$(sed -n 's/.*ms=\([0-9.]*\).*/\1/p' <<<"$line")
    tick=$(sed -n 's/.*tick=\([0-9]*\).*/\1/p' <<<"$line")
}

# wait_state NAME STATE: polls until the service reaches STATE (30 s at most).
wait_state() {
    quiet wine "$BB_BIN/svctimer.exe" "$1" "$2" 30000 ||
        bb_fail "$1 did not reach state $2 (line ${BASH_LINENO[0]}): $(tr -d '\r' <"$BB_TMP/out")"
}

# A value of the service's registry key as "TYPE DATA".
regvalue() {
    bb_reg_value "HKLM\\System\\CurrentControlSet\\Services\\$1" "$2"
}

# A folder holding service.exe, the demo and a configuration for service NAME.
make_site() {
    local dir=$1 name=$2
    mkdir -p "$dir"
    cp "$BB_BIN/service.exe" "$BB_BIN/servicedemo.exe" "$BB_BIN"/servicedemo*.ids "$dir/"
    write_cfg "$dir/service.cfg" "$name"
}

# write_cfg FILE NAME [KEY=VALUE...]: the sample configuration for NAME, with KEY
# replaced (an empty VALUE drops the key).
write_cfg() {
    local file=$1 name=$2 kv key
    shift 2
    declare -A cfg=([AppName]="$name" [AppExe]=servicedemo.exe [AppHelp]='servicedemo|1000'
        [AppRegKey]="$name" [AppWinClass]=ArvexServiceDemo)
    for kv in "$@"; do cfg[${kv%%=*}]=${kv#*=}; done
    : >"$file"
    for key in AppName AppExe AppHelp AppRegKey AppWinClass; do
        [ -n "${cfg[$key]}" ] && printf '%s=%s\r\n' "$key" "${cfg[$key]}" >>"$file"
        unset "cfg[$key]"
    done
    # Any further key goes after the five.
    for key in "${!cfg[@]}"; do
        [ -n "${cfg[$key]}" ] && printf '%s=%s\r\n' "$key" "${cfg[$key]}" >>"$file"
    done
    return 0
}

# The demo's record of its last start, one field: args, cwd, pid.
demo_field() {
    sed -n "s/^$2=//p" "$1/servicedemo.log" | tail -1 | tr -d '\r'
}

wait_demo_started() {
    local t
    for ((t = 0; t < 200; t++)); do
        grep -q '^cwd=' "$1/servicedemo.log" 2>/dev/null && return 0
        sleep 0.1
    done
    bb_fail "the demo did not start in $1"
}

cleanup_services() {
    local name key
    for name in "${installed[@]}"; do
        [ "$(state "$name")" = 0 ] && continue
        quiet wine sc stop "$name" || true
        quiet wine "$BB_BIN/svctimer.exe" "$name" 1 15000 || true
        quiet wine sc delete "$name" || true
    done
    for key in "${regkeys[@]}"; do bb_reg_delete "HKCU\\Software\\Arvex\\$key"; done
    # Only this script's demos: other service scripts may run beside it.
    local pid
    for pid in $(cat "$BB_TMP"/*/servicedemo.log "$BB_TMP"/*/*/servicedemo.log 2>/dev/null | tr -d '\r' | sed -n 's/^pid=//p'); do
        quiet wine taskkill /f /pid "$pid" || true
    done
}

# log_has DIR TEXT: some log in DIR has TEXT; a process that is ending may still be
# writing, so it is given a few seconds.
log_has() {
    local t
    for ((t = 0; t < 30; t++)); do
        cat "$1"/LOGIT_*.log 2>/dev/null | tr -d '\r' | grep -q -- "$2" && return 0
        sleep 0.1
    done
    bb_fail "the logs in $1 lack '$2': $(cat "$1"/LOGIT_*.log 2>/dev/null | tr -d '\r' | grep -v TestArg | tail -20)"
}
