# Helpers of the installer's black-box tests (sourced after lib.sh and bb_init): a copy of
# the sample product with names of the test's own, the wizard's pages, and the checks of
# what an installation leaves behind.

UNINSTALL_ROOT='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# The frame's caption is text 2900 with the product's name for "Arvex", in every language.
FRAME=(--class "#32770" --title-has "Sample Editor")

# Wine's output goes through files: its background processes must not hold our pipes.
inst_wine() {
    "$@" </dev/null >"$BB_TMP/wine.out" 2>/dev/null
    local rc=$?
    tr -d '\r' <"$BB_TMP/wine.out"
    return $rc
}

inst_unix() { inst_wine winepath -u "$1"; }

# A value of a key as `reg query` shows its data (DWORDs as 0x...); fails when missing.
# reg writes in the console's (OEM) code page.
inst_reg() {
    local out
    out=$(inst_wine wine reg query "$1" /v "$2" | iconv -f CP437 -t UTF-8) || return 1
    printf '%s\n' "$out" | sed -n "s/^ *$2 \{2,\}REG_[A-Z_]* *//p" | head -1
}

inst_folder() { inst_reg 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' "$1"; }
inst_common_folder() { inst_reg 'HKLM\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' "$1"; }

# inst_prepare NAME KEY MENU SUFFIX: the sample product in $BB_TMP/NAME (SRC), with IniKey
# KEY, Start-menu folder MENU and SUFFIX behind every shortcut's name, so tests running
# side by side in one prefix never share a key, a folder or a desktop link.
inst_prepare() {
    SRC="$BB_TMP/$1"
    KEY=$2
    MENU=$3
    # Within one Wine session the installer's closing opening of the same Start-menu folder
    # shows no new window the second time: runs from the single file use a folder of their own.
    [ -z "${INST_SINGLE:-}" ] || MENU="$MENU single"
    SFX=$4
    rm -rf "$SRC"
    cp -r "$BB_BIN/sample" "$SRC"
    /usr/bin/python3 - "$SRC/setup.cfg" "$KEY" "$MENU" "$SFX" <<'PY'
import sys
path, key, menu, sfx = sys.argv[1:]
lines = open(path, encoding='cp1252').read().split('\n')
out = []
for line in lines:
    k, _, v = line.partition('=')
    if k == 'IniKey':
        v = key
    elif k == 'StartmenuName':
        v = menu
    elif k == 'StartmenuOpts':
        v = '|'.join(e.split(';')[0] + sfx + e[len(e.split(';')[0]):] for e in v.split('|'))
    out.append(k + ('=' if _ else '') + v)
open(path, 'w', encoding='cp1252').write('\n'.join(out))
PY
    inst_forget
}

# inst_cfg KEY VALUE: sets (or adds) a key of the copy's setup.cfg.
inst_cfg() {
    /usr/bin/python3 - "$SRC/setup.cfg" "$1" "$2" <<'PY'
import sys
path, key, value = sys.argv[1:]
lines = [l for l in open(path, encoding='cp1252').read().split('\n') if l.partition('=')[0] != key]
lines.append(key + '=' + value)
open(path, 'w', encoding='cp1252').write('\n'.join(lines) + '\n')
PY
}

# Removes what an earlier run of this product left: registration, folders, links.
inst_forget() {
    inst_wine wine reg delete "$UNINSTALL_ROOT\\$KEY" /f >/dev/null || true
    local f
    for f in "$(inst_folder Programs)" "$(inst_common_folder 'Common Programs')"; do
        [ -n "$f" ] && rm -rf "$(inst_unix "$f\\$MENU")"
    done
    local desktop name
    desktop=$(inst_unix "$(inst_folder Desktop)")
    while IFS= read -r name; do
        [ -n "$name" ] && rm -f "$desktop/$name.lnk" "$desktop/$name.LNK"
    done < <(sed -n 's/^StartmenuOpts=//p' "$SRC/setup.cfg" | tr '|' '\n' | cut -d';' -f1)
    [ -n "${DEST:-}" ] && rm -rf "$(inst_unix "$DEST")"
    return 0
}

# With INST_SINGLE ("PACKAGER|PRODUCT_DIR|CUSTOM_DIR") every run starts the setup folder as
# it stands, packed into one program and copied alone into an empty folder.
inst_start() {
    if [ -z "${INST_SINGLE:-}" ]; then
        bb_start "$SRC/setup.exe" "$@"
        return
    fi
    local packager product custom dir
    IFS='|' read -r packager product custom <<<"$INST_SINGLE"
    dir=$(mktemp -d "$BB_TMP/single.XXXXXX")
    "$packager" --product "$product" --custom "$custom" --single-file "$BB_TMP/single.exe" "$SRC" \
        >"$BB_TMP/single.out" 2>&1 || bb_fail "packager --single-file: $(cat "$BB_TMP/single.out")"
    mv "$BB_TMP/single.exe" "$dir/SampleSetup.exe"
    bb_start "$dir/SampleSetup.exe" "$@"
}

# inst_page TITLE: waits for the step whose header line 1 begins with TITLE.
inst_page() {
    bb_drive text --pid "$BB_WINPID" "${FRAME[@]}" --id 10782 --expect-has "$1" >/dev/null
}

inst_click() { bb_drive click --pid "$BB_WINPID" "${FRAME[@]}" --id "$1" >/dev/null; }
inst_next() { inst_click 10781; }

# A state that does not come leaves a screenshot of what came instead.
inst_state() {
    bb_try state --pid "$BB_WINPID" "${FRAME[@]}" --id "$1" --expect "$2" >/dev/null 2>&1 && return 0
    bb_screenshot "failed-state-$1"
    bb_drive state --pid "$BB_WINPID" "${FRAME[@]}" --id "$1" --expect "$2" --timeout 0 >/dev/null
}

# The copy page has ended its work when Next or Back comes back.
inst_copied() {
    inst_state 10781 "enabled=1"
    bb_assert_eq "$1" "$(bb_drive text --pid "$BB_WINPID" "${FRAME[@]}" --id 201 | tr -d '\r')" "copy page status"
}

# After the finish page: the closing box (when expected), the exit, and the Start-menu
# folder that the installer opens; its window is ended here.
inst_finish() {
    local box=$1 folder=${2:-}
    inst_click 2
    if [ -n "$box" ]; then
        bb_screenshot "$3-closing"
        bb_assert_eq "$box" "$(bb_drive msgbox --pid "$BB_WINPID" --answer ok | tr -d '\r')" "closing message"
    fi
    bb_expect_exit 0 120
    if [ -n "$folder" ]; then
        local line pid
        bb_drive wait-window --title-has "$folder" --timeout 60000 >/dev/null
        bb_screenshot "$3-folder"
        line=$(bb_drive list-windows --title-has "$folder" | head -1)
        pid=$(printf '%s' "$line" | sed -n 's/.* pid=\([0-9]*\) .*/\1/p')
        [ -n "$pid" ] || bb_fail "no window of the opened folder $folder"
        bb_kill_winpid "$pid"
    fi
}

# inst_check_tree ARCHIVE DEST_UNIX [SKIP]: every file of the archive but SKIP lies in
# DEST, byte for byte and with its time (Info-ZIP's unzip as the independent reader).
inst_check_tree() {
    local ref="$BB_TMP/ref-$(basename "$1")" f n=0
    rm -rf "$ref"
    mkdir -p "$ref"
    unzip -q -o "$1" -d "$ref"
    while IFS= read -r -d '' f; do
        f=${f#"$ref"/}
        [ "$f" = "${3:-}" ] && continue
        [ -f "$2/$f" ] || bb_fail "not installed: $f"
        cmp -s "$ref/$f" "$2/$f" || bb_fail "installed $f differs from the archive"
        local a b
        a=$(stat -c %Y "$ref/$f")
        b=$(stat -c %Y "$2/$f")
        [ $((a - b)) -le 2 ] && [ $((b - a)) -le 2 ] || bb_fail "time of $f: archive $a, installed $b"
        n=$((n + 1))
    done < <(find "$ref" -type f -print0)
    [ "$n" -gt 0 ] || bb_fail "no files in $1"
}

# Entry names of an archive in its order, "|" between them.
inst_entries() { unzip -Z1 "$1" | paste -sd '|'; }

# inst_link FILE.LNK TARGET ARGS WORKDIR ICON: the link reads back as given.
inst_link() {
    local out expected
    out=$(inst_wine wine "$BB_BIN/linkprobe.exe" "$1") || bb_fail "link $1 unreadable: $out"
    expected="target=$2
arguments=$3
workdir=$4
icon=$5
description=$6"
    bb_assert_eq "$expected" "$(printf '%s\n' "$out" | sed 1d)" "link $1"
}

inst_url() {
    local out
    out=$(inst_wine wine "$BB_BIN/linkprobe.exe" "$1") || bb_fail "Internet shortcut $1 unreadable: $out"
    bb_assert_eq "url=$2" "$(printf '%s\n' "$out" | sed -n 's/^url=/url=/p')" "Internet shortcut $1"
}

# Names of the shortcut files in a folder (extension dropped), sorted, "|" between.
inst_names() {
    (cd "$1" && ls) | sed 's/\.\(lnk\|LNK\|url\|URL\)$//' | LC_ALL=C sort | paste -sd '|'
}
sorted() { printf '%s' "$1" | tr '|' '\n' | LC_ALL=C sort | paste -sd '|'; }
