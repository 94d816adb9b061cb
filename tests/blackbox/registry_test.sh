#!/bin/bash
# The registry as other programs see it: what the library writes is what Wine's `reg`
# shows, and what `reg` writes is what the library reads. The child program acts
# through REGISTRY and SetAutostart. Every key and value it makes is its own and
# removed at the end.
# Usage: registry_test.sh DIR_OF_win_osys_child.exe
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bb_init "$1"

child="$BB_BIN/win_osys_child.exe"
tag="CorvidBlackbox-$$"
key="HKCU\\Software\\Arvex\\$tag"
runkey="HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"

# child ARGS...: runs the child program; its output, without CRs, on stdout, its exit
# status returned.
child() {
    local rc=0
    wine "$child" "$@" </dev/null >"$BB_TMP/child.out" 2>/dev/null || rc=$?
    tr -d '\r' <"$BB_TMP/child.out"
    return $rc
}

# A parent key that this script made goes again, unless something else lives in it now.
delete_if_empty() {
    bb_reg query "$1" || return 0
    [ "$(grep -c . "$BB_TMP/reg.out")" -eq 0 ] && bb_reg_delete "$1"
    return 0
}

dravo_existed=no
arvex_user_existed=no
arvex_machine_existed=no
bb_reg_has_key 'HKCU\Software\Dravo' && dravo_existed=yes
bb_reg_has_key 'HKCU\Software\Arvex' && arvex_user_existed=yes
bb_reg_has_key 'HKLM\Software\Arvex' && arvex_machine_existed=yes

cleanup_registry() {
    bb_reg_delete "$key"
    bb_reg_delete "HKLM\\Software\\Arvex\\$tag"
    bb_reg_delete "HKCU\\Software\\Dravo\\Hollowgate $tag"
    [ "$dravo_existed" = yes ] || delete_if_empty 'HKCU\Software\Dravo'
    [ "$arvex_user_existed" = yes ] || delete_if_empty 'HKCU\Software\Arvex'
    [ "$arvex_machine_existed" = yes ] || delete_if_empty 'HKLM\Software\Arvex'
    bb_reg_delete "$runkey" "$tag"
}
bb_on_exit cleanup_registry

hex() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n'; }

# Written by the library, read by reg.
child write 1 'Software\Arvex\' "$tag" Text "hello wine" >/dev/null
bb_assert_eq "REG_SZ hello wine" "$(bb_reg_value "$key" Text)" "string written"
child writebin 1 'Software\Arvex\' "$tag" Bits 00ff10 >/dev/null
bb_assert_eq "REG_BINARY 00FF10" "$(bb_reg_value "$key" Bits)" "binary written"
child write 0 'Software\Arvex\' "$tag" Machine yes >/dev/null
bb_assert_eq "REG_SZ yes" "$(bb_reg_value "HKLM\\Software\\Arvex\\$tag" Machine)" "local machine root"

# A value name is a name, not a pattern: "a.b" is not "axb", and the characters a
# pattern or the query's own syntax would take stand for themselves.
odd=('a.b' 'axb' 'star*' 'sl/ash' '[set]' '^caret$' 'back\slash' 'amp&er')
for name in "${odd[@]}"; do
    bb_reg add "$key" /v "$name" /d "is $name" /f || bb_fail "reg add of the value $name"
done
for name in "${odd[@]}"; do
    bb_assert_eq "REG_SZ is $name" "$(bb_reg_value "$key" "$name")" "the value named $name"
done

# Written by reg, read by the library.
bb_reg add "$key" /v FromReg /t REG_SZ /d "set by reg" /f
bb_assert_eq "$(hex 'set by reg')" "$(child read 1 'Software\Arvex\' "$tag" FromReg)" "string read"
bb_reg add "$key" /v EmptyFromReg /t REG_SZ /d "" /f
bb_assert_eq "" "$(child read 1 'Software\Arvex\' "$tag" EmptyFromReg)" "empty string read"
bb_reg add "$key" /v BinFromReg /t REG_BINARY /d 0001ff /f
bb_assert_eq "0001ff" "$(child read 1 'Software\Arvex\' "$tag" BinFromReg)" "binary read"
bb_assert_eq "NULL" "$(child read 1 'Software\Arvex\' "$tag" Missing || true)" "missing value"

# The partner product's keys live under Software\Dravo.
child write 1 'Software\Arvex\' "Hollowgate $tag" Where partner >/dev/null
bb_assert_eq "REG_SZ partner" "$(bb_reg_value "HKCU\\Software\\Dravo\\Hollowgate $tag" Where)" "partner key"
bb_reg_has_key "HKCU\\Software\\Arvex\\Hollowgate $tag" && bb_fail "a partner key under the maker's"

# Autostart of the program itself, then its removal.
rc=0
child autostart "$tag" "<self>" >/dev/null || rc=$?
bb_assert_eq 0 "$rc" "autostart set"
bb_assert_eq "REG_SZ $(bb_winpath "$child")" "$(bb_reg_value "$runkey" "$tag")" "autostart is the program"
rc=0
child autostart "$tag" - >/dev/null || rc=$?
bb_assert_eq 0 "$rc" "autostart removed"
bb_assert_eq "" "$(bb_reg_value "$runkey" "$tag" || true)" "autostart gone"
rc=0
child autostart "$tag" - >/dev/null || rc=$?
bb_assert_eq 1 "$rc" "nothing left to remove"

echo "registry: all checks passed"
