# Helpers for the order form tests, sourced after lib.sh and setup_lib.sh: a folder with
# setup.exe, its language libraries and the sample order, and the wizard's frame.

ORDER_EXAMPLES=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../examples/order" && pwd)
# order_prepare DIR: setup.exe, the language libraries and examples/order in DIR.
order_prepare() {
    mkdir -p "$1"
    cp "$BB_BIN/setup.exe" "$BB_BIN"/setup{english,german,french,hungarian}.dll "$1/"
    cp "$ORDER_EXAMPLES"/*.cfg "$1/"
}

# order_cfg FILE KEY VALUE: sets one key of a configuration file (cp1252, added when missing).
order_cfg() {
    /usr/bin/python3 - "$1" "$2" "$3" <<'PY'
import sys
path, key, value = sys.argv[1:]
lines = open(path, encoding="cp1252").read().splitlines()
lines = [l for l in lines if l.split("=", 1)[0].lower() != key.lower()] + ["%s=%s" % (key, value)]
open(path, "w", encoding="cp1252").write("\n".join(lines) + "\n")
PY
}

# The frame's caption for the sample order: text 3100 and the language's AppName.
order_caption() {
    case "$1" in
    german) echo "Bestellformular – Editor (deutsche Ausgabe)" ;;
    french) echo "Bon de commande – Editor (édition française)" ;;
    hungarian) echo "Megrendelőlap – Editor (magyar kiadás)" ;;
    *) echo "Order form – Editor" ;;
    esac
}

# order_run DIR LANGUAGE [ARGS...]: setup.exe /ORDER in DIR, in that language and locale.
order_run() {
    local dir=$1 lang=$2
    shift 2
    SETUP_CAPTION=$(order_caption "$lang")
    LC_ALL=$(setup_locale "$lang") bb_start "$dir/setup.exe" /ORDER /AUTODIR "$(setup_langarg "$lang")" "$@"
}

order_next() { setup_click 10781; }
order_back() { setup_click 10780; }

# order_set ID TEXT: types into a page's edit.
order_set() {
    bb_drive settext --pid "$BB_WINPID" --title "$SETUP_CAPTION" --id "$1" --ctl-class Edit --text "$2" >/dev/null
}
