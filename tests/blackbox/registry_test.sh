#!/bin/bash
# The registry as other programs see it: what the library writes is what Wine's `reg`
# shows, and what `reg` writes is what the library reads. The child program acts
# through REGISTRY and SetAutostart. Runs inside a started Wine session
# (tools/wine-env.sh); every key and value it makes is its own and removed at the end.
# Usage: registry_test.sh DIR_OF_win_osys_child.exe
set -u
child="$1/win_osys_child.exe"
tag="CorvidBlackbox-$$"
work=$(mktemp -d)
passed=0
failed=0

check() {
    if [ "$2" == "$3" ]; then
        passed=$((passed + 1))
    else
        echo "FAIL: $1: expected [$2], got [$3]"
        failed=$((failed + 1))
    fi
}

# Wine's output goes through files: its background processes must not hold our pipes.
run() {
    "$@" </dev/null >"$work/out" 2>/dev/null
    local rc=$?
    tr -d '\r' <"$work/out" >"$work/text"
    return $rc
}

# "TYPE DATA" of one value as `reg query` shows it, or nothing.
query() {
    run wine reg query "$1" /v "$2" || return 1
    sed -n "s/^ *$2 \{2,\}\(REG_[A-Z_]*\) *\(.*\)\$/\1 \2/p" "$work/text"
}

child_out() {
    run wine "$child" "$@"
    cat "$work/text"
}

# A parent key that this script made goes again, unless something else lives in it now.
delete_if_empty() {
    run wine reg query "$1" || return 0
    [ "$(grep -c . "$work/text")" -eq 0 ] && run wine reg delete "$1" /f
}

cleanup() {
    run wine reg delete "HKCU\\Software\\Arvex\\$tag" /f
    run wine reg delete "HKLM\\Software\\Arvex\\$tag" /f
    run wine reg delete "HKCU\\Software\\Dravo\\Hollowgate $tag" /f
    if [ "$dravo_existed" = no ]; then delete_if_empty 'HKCU\Software\Dravo'; fi
    if [ "$arvex_user_existed" = no ]; then delete_if_empty 'HKCU\Software\Arvex'; fi
    if [ "$arvex_machine_existed" = no ]; then delete_if_empty 'HKLM\Software\Arvex'; fi
    run wine reg delete 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v "$tag" /f
    rm -rf "$work"
}
dravo_existed=no
arvex_user_existed=no
arvex_machine_existed=no
run wine reg query 'HKCU\Software\Dravo' && dravo_existed=yes
run wine reg query 'HKCU\Software\Arvex' && arvex_user_existed=yes
run wine reg query 'HKLM\Software\Arvex' && arvex_machine_existed=yes
trap cleanup EXIT

key="HKCU\\Software\\Arvex\\$tag"

# Written by the library, read by reg.
run wine "$child" write 1 'Software\Arvex\' "$tag" Text "hello wine"
check "string written" "REG_SZ hello wine" "$(query "$key" Text)"
run wine "$child" writebin 1 'Software\Arvex\' "$tag" Bits 00ff10
check "binary written" "REG_BINARY 00FF10" "$(query "$key" Bits)"
run wine "$child" write 0 'Software\Arvex\' "$tag" Machine yes
check "local machine root" "REG_SZ yes" "$(query "HKLM\\Software\\Arvex\\$tag" Machine)"

# Written by reg, read by the library.
run wine reg add "$key" /v FromReg /t REG_SZ /d "set by reg" /f
check "string read" "$(printf 'set by reg' | od -An -tx1 | tr -d ' \n')" \
    "$(child_out read 1 'Software\Arvex\' "$tag" FromReg)"
run wine reg add "$key" /v EmptyFromReg /t REG_SZ /d "" /f
check "empty string read" "" "$(child_out read 1 'Software\Arvex\' "$tag" EmptyFromReg)"
run wine reg add "$key" /v BinFromReg /t REG_BINARY /d 0001ff /f
check "binary read" "0001ff" "$(child_out read 1 'Software\Arvex\' "$tag" BinFromReg)"
check "missing value" "NULL" "$(child_out read 1 'Software\Arvex\' "$tag" Missing)"

# The partner product's keys live under Software\Dravo.
run wine "$child" write 1 'Software\Arvex\' "Hollowgate $tag" Where partner
check "partner key" "REG_SZ partner" "$(query "HKCU\\Software\\Dravo\\Hollowgate $tag" Where)"
run wine reg query "HKCU\\Software\\Arvex\\Hollowgate $tag"
check "no partner key under the maker's" "1" "$?"

# Autostart of the program itself, then its removal.
runkey="HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"
run wine "$child" autostart "$tag" "<self>"
check "autostart set" "0" "$?"
run winepath -w "$child"
self=$(cat "$work/text")
check "autostart is the program" "REG_SZ $self" "$(query "$runkey" "$tag")"
run wine "$child" autostart "$tag" -
check "autostart removed" "0" "$?"
check "autostart gone" "" "$(query "$runkey" "$tag")"
run wine "$child" autostart "$tag" -
check "nothing left to remove" "1" "$?"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
