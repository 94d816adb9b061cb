# Helpers for the setup tests, sourced after lib.sh: a setup folder of its own with the
# sample product, and the wizard's frame and pages.

# setup_prepare DIR: setup.exe, its language libraries and the sample product in DIR.
setup_prepare() {
    mkdir -p "$1"
    cp "$BB_BIN/setup.exe" "$BB_BIN"/setup{english,german,french,hungarian}.dll "$1/"
    cp "$BB_BIN"/sample/* "$1/"
    # These tests are about the pages around the copy: the copy moves on by itself, and
    # no advertisement comes between the shortcuts and the finish page; installing again
    # asks nothing.
    setup_cfg "$1" NoCopyComplete 1
    setup_cfg "$1" Advertise ""
    setup_cfg "$1" AskOverwrite ""
}

# From the end of the destination page to the finish page: the copy runs, the
# shortcuts page is left without Start-menu entries (nothing to open at the end).
setup_past_copy() {
    setup_page 2005
    setup_click 223
    setup_click 10781
    setup_page 2009
}

# setup_cfg DIR KEY VALUE: sets one key of DIR/setup.cfg (added when missing).
setup_cfg() {
    /usr/bin/python3 - "$1/setup.cfg" "$2" "$3" <<'PY'
import sys
path, key, value = sys.argv[1:]
lines = open(path, encoding="cp1252").read().splitlines()
lines = [l for l in lines if l.split("=", 1)[0].lower() != key.lower()] + ["%s=%s" % (key, value)]
open(path, "w", encoding="cp1252").write("\n".join(lines) + "\n")
PY
}

# The frame's caption in each language, for the sample product.
setup_caption() {
    case "$1" in
    german) echo "Sample Editor – Installation" ;;
    french) echo "Installation de Sample Editor" ;;
    hungarian) echo "Sample Editor telepítő" ;;
    *) echo "Sample Editor Setup" ;;
    esac
}

# The value of the LANG option for each language.
setup_langarg() {
    case "$1" in
    german) echo "/LANG:GER" ;;
    french) echo "/LANG:FRENCH" ;;
    hungarian) echo "/LANG:HUNGARIAN" ;;
    *) echo "/LANG:ENGL" ;;
    esac
}

# The Windows locale each language's users have (Hungarian needs code page 1250).
setup_locale() {
    case "$1" in
    german) echo de_DE.UTF-8 ;;
    french) echo fr_FR.UTF-8 ;;
    hungarian) echo hu_HU.UTF-8 ;;
    *) echo en_US.UTF-8 ;;
    esac
}

# setup_locale_path LOCALE: a folder holding LOCALE, made once per test from the system's
# locale sources: without the locale Wine's file names would be plain ASCII.
setup_locale_path() {
    local dir="$BB_TMP/locale"
    mkdir -p "$dir"
    [ -d "$dir/$1" ] || localedef -i "${1%%.*}" -f UTF-8 "$dir/$1" >/dev/null 2>&1 || bb_fail "no locale $1"
    echo "$dir"
}

# setup_run DIR LANGUAGE [ARGS...]: starts DIR/setup.exe in that language and locale.
setup_run() {
    local dir=$1 lang=$2 locale
    shift 2
    SETUP_CAPTION=$(setup_caption "$lang")
    locale=$(setup_locale "$lang")
    LOCPATH=$(setup_locale_path "$locale") LC_ALL=$locale bb_start "$dir/setup.exe" "$(setup_langarg "$lang")" "$@"
}

# setup_page ID: waits until the frame shows the page of that template.
setup_page() {
    bb_try wait-window --pid "$BB_WINPID" --title "$SETUP_CAPTION" --id "$1" >/dev/null 2>&1 && return 0
    bb_screenshot "failed-page-$1"
    bb_drive wait-window --pid "$BB_WINPID" --title "$SETUP_CAPTION" --id "$1" --timeout 0 >/dev/null
}

# setup_click ID: clicks a frame button (or a page button) of the running setup.
setup_click() {
    bb_drive click --pid "$BB_WINPID" --title "$SETUP_CAPTION" --id "$1" --ctl-class Button >/dev/null
}

# setup_text ID: a control's text in the frame.
setup_text() {
    bb_drive text --pid "$BB_WINPID" --title "$SETUP_CAPTION" --id "$1" | tr -d '\r'
}

setup_state() {
    bb_drive state --pid "$BB_WINPID" --title "$SETUP_CAPTION" --id "$1" ${2:+--ctl-class "$2"} | tr -d '\r'
}

# setup_uninstall_key NAME [PATH VERSION]: the earlier installation in the real registry;
# without PATH it is removed.
setup_uninstall_key() {
    local key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$1"
    wine reg delete "$key" /f </dev/null >/dev/null 2>&1 || true
    [ $# -ge 3 ] || return 0
    wine reg add "$key" /v UninstallPath /d "$2" /f </dev/null >/dev/null 2>&1
    wine reg add "$key" /v DisplayVersion /d "$3" /f </dev/null >/dev/null 2>&1
}
