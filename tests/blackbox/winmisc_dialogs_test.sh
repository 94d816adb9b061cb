#!/bin/bash
# Message boxes with the caption from the language library (text 10001), AskYesNo's
# answers, and the common file dialog: filters, initial path, the three modes.
# Usage: winmisc_dialogs_test.sh BIN_DIR
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bb_init "$1"

run="$BB_TMP/run"
pick="$BB_TMP/pick"
mkdir -p "$run" "$pick/sub"
echo text >"$pick/a.txt"
cp "$BB_BIN/winmiscdemo.exe" "$BB_BIN"/setup*.dll "$run/"
result() { tr -d '\r' <"$run/result.txt"; }
demo() {
    rm -f "$run/result.txt"
    bb_start "$run/winmiscdemo.exe" "$@"
    bb_drive wait-window --pid "$BB_WINPID" --class '#32770' >/dev/null
}

# box KIND LANG CAPTION: the box shows the text under the language's caption.
box() {
    demo box "$1" "Line one\nLine two" "/LANG:$2"
    bb_assert_eq "$3" "$(bb_drive text --pid "$BB_WINPID" --class '#32770' | tr -d '\r')" "caption of the $1 box in $2"
}
box info ENGL Setup
bb_screenshot infobox-english
bb_assert_eq "Line one
Line two" "$(bb_msgbox ok | tr -d '\r')" "text of the info box"
bb_expect_exit 0
box error GER Installation
bb_screenshot errorbox-german
bb_msgbox ok >/dev/null
bb_expect_exit 0
box ask FRENCH Installation
bb_msgbox yes >/dev/null
bb_expect_exit 0
bb_assert_eq "result=1" "$(result)" "AskYesNo with Yes"

# No and closing the box both give FALSE.
for how in no close; do
    box ask GER Installation
    if [ $how = no ]; then bb_msgbox no >/dev/null; else bb_drive close --pid "$BB_WINPID" --class '#32770'; fi
    bb_expect_exit 0
    bb_assert_eq "result=0" "$(result)" "AskYesNo by $how"
done
# A Hungarian Windows runs ANSI programs in code page 1250: so does Wine in a Hungarian
# locale (bash itself lacks it and would say so).
bb_quiet_locale
LC_ALL=hu_HU.UTF-8 demo box ask "Folytatja?" /LANG:HUNGARIAN
bb_assert_eq "Telepítő" "$(bb_drive text --pid "$BB_WINPID" --class '#32770' | tr -d '\r')" "Hungarian caption (code page 1250)"
bb_screenshot askyesno-hungarian
bb_msgbox yes >/dev/null
bb_expect_exit 0
# A German Windows: code page 1252 for the umlauts, and the system's own button texts.
LC_ALL=de_DE.UTF-8 demo box ask "M\\xF6chten Sie die Installation fortsetzen?" /LANG:GER
bb_assert_eq "Installation" "$(bb_drive text --pid "$BB_WINPID" --class '#32770' | tr -d '\r')" "German caption"
bb_assert_eq "&Ja" "$(bb_drive text --pid "$BB_WINPID" --class '#32770' --id 6 --ctl-class Button | tr -d '\r')" "German Yes button"
bb_screenshot askyesno-german
bb_assert_eq "Möchten Sie die Installation fortsetzen?" "$(bb_msgbox yes | tr -d '\r')" "German text"
bb_expect_exit 0
bb_assert_eq "result=1" "$(result)" "AskYesNo with Ja"
exec 2>&3 3>&-

# Filters: the default one by language, or the caller's lines without a leading ".ext".
#     language   filter                                 -> items of "Files of type"
filters=(
    "GER|-|Alle Dateien (*.*)"
    "ENGL|-|All Files (*.*)"
    "GER|.txt\nText files|*.txt\nAll|*.*|Text files (*.txt),All (*.*)"
    "ENGL|Reports|*.rpt;*.txt|Reports (*.rpt;*.txt)"
)
for entry in "${filters[@]}"; do
    lang=${entry%%|*}
    rest=${entry#*|}
    want=${rest##*|}
    filter=${rest%|*}
    demo filedialog 1 "$(bb_winpath "$pick")" "$filter" "/LANG:$lang"
    bb_assert_eq "$want" "$(bb_drive items --id 1136 | tr -d '\r' | paste -sd, -)" "filters for $lang $filter"
    [ "$lang" = GER ] && [ "$filter" = - ] && bb_screenshot filedialog-german
    bb_drive click --id 2 --ctl-class Button
    bb_expect_exit 0
    bb_assert_eq "result=<null>" "$(result)" "cancelled dialog"
done

# Open with an initial file: the dialog starts in its folder with its name filled in.
demo filedialog 1 "$(bb_winpath "$pick/a.txt")" -
bb_drive text --id 1137 --expect pick >/dev/null
bb_drive text --ctl-class Edit --expect a.txt >/dev/null
bb_drive click --id 1 --ctl-class Button
bb_expect_exit 0
bb_assert_eq "result=$(bb_winpath "$pick/a.txt")" "$(result)" "opened file"

# Save: a name typed with a trailing dot comes back without it.
demo filedialog 0 "$(bb_winpath "$pick")" -
bb_drive settext --ctl-class Edit --text "report." >/dev/null
bb_drive click --id 1 --ctl-class Button
bb_expect_exit 0
bb_assert_eq "result=$(bb_winpath "$pick/report")" "$(result)" "saved name"

# Folder picking: no file types, and OK on a folder's name ends with that folder.
demo filedialog 2 "$(bb_winpath "$pick/a.txt")" -
bb_drive state --id 1136 --expect visible=0 >/dev/null
bb_drive settext --ctl-class Edit --text sub >/dev/null
bb_drive click --id 1 --ctl-class Button
bb_expect_exit 0
bb_assert_eq "result=$(bb_winpath "$pick/sub")" "$(result)" "picked folder"

# BrowseFolderAction: the shell's folder browser, titled with the value's first field,
# starts at the edit's folder; OK puts the folder into the edit, without a trailing "\".
# (Wine's browser finds only folders that its shell has seen for a while: a system one.)
for start in 'C:\windows\system32' 'C:\windows\system32\'; do
    demo browse "$start" "Choose the program folder|ignored"
    bb_assert_eq "Choose the program folder" "$(bb_drive text --ctl-class Static --ctl-text "Choose the program folder" | tr -d '\r')" "browser title"
    # The start folder is selected once the browser has filled its tree; Wine names the
    # selection in a hidden edit.
    bb_drive text --id 14149 --expect system32 >/dev/null
    bb_drive click --id 1 --ctl-class Button
    bb_expect_exit 0
    bb_assert_eq 'folder=C:\windows\system32 value=Choose the program folder|ignored' "$(result | paste -sd' ' -)" "browsed from $start"
done
demo browse 'C:\windows' "Choose|x"
bb_drive click --id 2 --ctl-class Button
bb_expect_exit 0
bb_assert_eq 'folder=C:\windows' "$(result | head -1)" "cancelled browser leaves the edit"

# OpenDocumentAction: the shell opens the document (here a program, which says where it
# ran) with the program's own folder as working directory.
cp "$BB_BIN/startprobe.exe" "$pick/sub/"
rm -f "$run/probe.txt" "$run/result.txt"
bb_start --plain "$run/winmiscdemo.exe" opendoc "$(bb_winpath "$pick/sub/startprobe.exe")"
bb_expect_exit 0
bb_assert_eq "value=$(bb_winpath "$pick/sub/startprobe.exe")" "$(result)" "value handed back"
for i in $(seq 100); do grep -q '^done=1' "$run/probe.txt" 2>/dev/null && break; sleep 0.1; done
bb_assert_eq "cwd=$(bb_winpath "$run")" "$(grep '^cwd=' "$run/probe.txt" | tr -d '\r')" "working directory of the opened document"
bb_assert_eq "visible=1" "$(grep '^visible=' "$run/probe.txt" | tr -d '\r')" "shown normally"

bb_assert_no_processes
echo "dialogs: all checks passed"
