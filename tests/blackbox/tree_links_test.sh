#!/bin/bash
# The library's tree walks never follow a link: ListFiles lists a link without its
# contents, CopyTree copies around it, DeleteTree removes the tree and leaves what a link
# leads to (Wine shows a Linux symbolic link to a folder as a reparse point; a link to a
# file it shows as a plain file, which must not make a deletion reach the target). Every
# link leads to a folder of this test's own inside the prefix.
# Usage: tree_links_test.sh BIN_DIR (treeprobe.exe)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bb_init "$1"

ROOTW='C:\tree-links-test'
ROOT="$WINEPREFIX/drive_c/tree-links-test"
rm -rf "$ROOT"
forget() { rm -rf "$ROOT"; }
bb_on_exit forget
mkdir -p "$ROOT/tree/sub" "$ROOT/target/inner" "$ROOT/emptytarget"
echo a >"$ROOT/tree/a.txt"
echo b >"$ROOT/tree/sub/b.txt"
echo keep >"$ROOT/target/keep.txt"
echo keep >"$ROOT/target/inner/deep.txt"
ln -s ../target "$ROOT/tree/dirlink"
ln -s ../../target "$ROOT/tree/sub/deeplink"
ln -s ../emptytarget "$ROOT/tree/emptylink"
ln -s ../target/keep.txt "$ROOT/tree/filelink.txt"
ln -s ../target "$ROOT/toplink"

probe() {
    wine "$BB_BIN/treeprobe.exe" "$@" </dev/null 2>/dev/null | tr -d '\r'
}
intact() {
    [ "$(cat "$ROOT/target/keep.txt" 2>/dev/null)" = keep ] && [ "$(cat "$ROOT/target/inner/deep.txt" 2>/dev/null)" = keep ] ||
        bb_fail "$1: a file behind a link was deleted"
    [ -d "$ROOT/emptytarget" ] || bb_fail "$1: the empty folder behind a link was removed"
}

# ListFiles: the links are listed as entries, nothing behind them.
out=$(probe list "$ROOTW\\tree")
case "$out" in *keep.txt* | *deep.txt* | *inner*) bb_fail "ListFiles went through a link: $out" ;; esac
for e in 'tree\a.txt' 'tree\sub\b.txt' 'tree\sub' 'tree\dirlink' 'tree\sub\deeplink' 'tree\emptylink'; do
    grep -qxF "$ROOTW\\$e" <<<"$out" || bb_fail "ListFiles lacks $e: $out"
done

# CopyTree: the real files and folders arrive, no link and nothing behind one.
probe copy "$ROOTW\\tree" "$ROOTW\\copy" | grep -qx ok || bb_fail "CopyTree failed"
[ -f "$ROOT/copy/a.txt" ] && [ -f "$ROOT/copy/sub/b.txt" ] || bb_fail "CopyTree left out real files"
[ ! -e "$ROOT/copy/dirlink" ] && [ ! -e "$ROOT/copy/sub/deeplink" ] && [ ! -e "$ROOT/copy/emptylink" ] ||
    bb_fail "CopyTree copied what a link leads to: $(find "$ROOT/copy")"
intact "CopyTree"

# DeleteTree of a folder that is itself a link: never what it leads to.
probe delete "$ROOTW\\toplink" >/dev/null
intact "DeleteTree of a link"

# DeleteTree of the tree: the real files and folders go, the links stay or go as links.
probe delete "$ROOTW\\tree" >/dev/null
intact "DeleteTree"
left=$( (cd "$ROOT/tree" 2>/dev/null && find . -mindepth 1 ! -type l ! -type d) || true)
[ -z "$left" ] || bb_fail "DeleteTree left real files: $left"
[ ! -e "$ROOT/tree/a.txt" ] && [ ! -e "$ROOT/tree/sub/b.txt" ] || bb_fail "DeleteTree left the tree's files"
echo "PASS"
