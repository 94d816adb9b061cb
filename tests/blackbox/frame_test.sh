#!/usr/bin/env bash
# The application frame as a user meets it: frameprobe.exe started under Wine with real
# options and commandline.ini files, a real log, the build-folder rule, the language
# libraries and the two kinds of message box (answered by guidriver).
# Usage: frame_test.sh BIN_DIR (frameprobe.exe, its two language libraries, guidriver.exe)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bb_init "$1"

PROBE=$BB_BIN/frameprobe.exe ENGLISH=$BB_BIN/frameprobeenglish.dll GERMAN=$BB_BIN/frameprobegerman.dll
SRC=$(cd "$(dirname "$0")" && pwd)
# FRAME_TEST_KEEP=1 keeps the program folders among the artefacts.
if [ -n "${FRAME_TEST_KEEP:-}" ]; then WORK=$BB_ARTEFACTS/work; else WORK=$BB_TMP/work; fi
rm -rf "$WORK"
mkdir -p "$WORK"

# A fresh program folder under WORK with the probe and the named libraries.
folder() {
    local dir=$WORK/$1
    shift
    mkdir -p "$dir"
    cp "$PROBE" "$dir/"
    local lib
    for lib in "$@"; do cp "$lib" "$dir/"; done
    echo "$dir"
}

# run DIR_TO_START_IN EXE ARGS...: exit code in RC. The probe shows no window here.
run() {
    local where=$1
    shift
    RC=0
    (cd "$where" && timeout 60 wine "$@" </dev/null >/dev/null 2>&1) || RC=$?
}

value() {  # value KEY FILE: the last "KEY=" line's text; nothing when there is none
    { grep "^$1=" "$2" 2>/dev/null || true; } | tail -n 1 | cut -d= -f2-
}

has_line() {  # has_line FILE FIXED-TEXT
    grep -qF -- "$2" "$1"
}

# run_with_box DIR TITLE ANSWER ARGS...: starts DIR's probe (PROBE_AS: under another
# name) and answers its message box; the box's caption, then its text, land in
# DIR/box.txt, the probe's exit code in RC.
run_with_box() {
    local dir=$1 title=$2 answer=$3
    shift 3
    bb_start "${PROBE_AS:-$dir/frameprobe.exe}" "$@"
    bb_drive wait-window --pid "$BB_WINPID" --class '#32770' --title-has "$title" --timeout 30000 \
        text msgbox --answer "$answer" >"$dir/box.txt"
    bb_wait 90
    RC=$BB_EXIT
}

PREFIX_RE='^\[[0-9]{4}\.[0-9]{2}:[0-9a-f]{3}\] '

# 1. Arguments from the command line and both ini files, a real log, the program folder
#    as current directory although started from elsewhere.
APPDIR=$(folder app)
printf '  /LOGIT  \n/A /B\n\n' >"$APPDIR/commandline.ini"
printf '/FROMPROG\r\n' >"$APPDIR/frameprobe_commandline.ini"
run "$WORK" app/frameprobe.exe /X:1 "two words" -LANG GER
WAPP=$(bb_winpath "$APPDIR")
OUT=$APPDIR/frameprobe.out
bb_check "main's result is the exit code (got $RC)" [ "$RC" -eq 7 ]
printf 'argc=8\nargv[0]=%s\\frameprobe.exe\nargv[1]=/X:1\nargv[2]=two words\nargv[3]=-LANG\nargv[4]=GER\nargv[5]=/LOGIT\nargv[6]=/A /B\nargv[7]=/FROMPROG\nlanguage=7\nprogramdir=%s\ncwd=%s\nend\n' \
    "$WAPP" "$WAPP" "$WAPP" >"$WORK/expected1"
bb_check "argument table, language and directories: $(diff "$WORK/expected1" "$OUT" | tr '\n' ' ')" cmp -s "$WORK/expected1" "$OUT"

LOG=$APPDIR/logit.log
bb_check "logit.log in the program folder" [ -f "$LOG" ]
bb_check "every log line has the prefix and ends in CR LF" \
    bash -c '[ "$(wc -l <"$1")" -ge 10 ] && ! grep -qvE "$2" "$1"' - "$LOG" "${PREFIX_RE}.*"$'\r$'
bb_check "START LOGGING line" grep -qE "${PREFIX_RE}START LOGGING at .+ [0-9]{2}:[0-9]{2}:[0-9]{2}"$'\r$' "$LOG"
SIZE=$(stat -c %s "$APPDIR/frameprobe.exe")
RUNNING=$(grep -F "Running as $WAPP\\frameprobe.exe $SIZE bytes, " "$LOG" || true)
bb_check "Running as line with path and size" [ -n "$RUNNING" ]
bb_check "Running as line ends in the C time text" \
    grep -qE "bytes, [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9:]{8} [0-9]{4}"$'\r$' <<<"$RUNNING"
for line in "APP::WinMain instance=00400000 parm=/X:1 \"two words\" -LANG GER" \
    "Processing $WAPP\\commandline.ini done" "Trying $WAPP\\frameprobe_commandline.ini" \
    "Program Argument 0= $WAPP\\frameprobe.exe" "Program Argument 6= /A /B" \
    "GetArgValue(\"LANG\", 0) returned GER" "TestArgValue(\"STARTDELAY\", 0) returned 0" "frameprobe main"; do
    bb_check "log line: $line" has_line "$LOG" "] $line"$'\r'
done

# 2. STARTDELAY: the main routine starts at least the delay after the arguments.
DELAYDIR=$(folder delay)
run "$DELAYDIR" frameprobe.exe /LOGIT -STARTDELAY 2
secs() {  # elapsed hundredths of the first log line holding TEXT
    { grep -F "$1" "$DELAYDIR/logit.log" || true; } | head -n 1 | sed -E 's/^\[([0-9]{4})\.([0-9]{2}).*/\1\2/' | sed 's/^0*//'
}
BEFORE=$(secs 'GetArgValue("STARTDELAY", 0) returned 2')
AFTER=$(secs 'frameprobe main')
bb_check "start delay of two seconds (${BEFORE:-?} -> ${AFTER:-?})" [ $(( ${AFTER:-0} - ${BEFORE:-0} )) -ge 200 ]

# 3. Started from a Release folder beside main.cpp: the folder above is the program folder.
mkdir -p "$WORK/src/Release"
cp "$PROBE" "$WORK/src/Release/"
cp "$ENGLISH" "$WORK/src/"
: >"$WORK/src/main.cpp"
printf '/ABOVE\n' >"$WORK/src/commandline.ini"
run "$WORK" src/Release/frameprobe.exe /LOADLANG
WSRC=$(bb_winpath "$WORK/src")
OUT=$WORK/src/frameprobe.out
bb_check "build folder: output beside main.cpp" [ -f "$OUT" ]
bb_check "build folder: program directory" [ "$(value programdir "$OUT" 2>/dev/null)" = "$WSRC" ]
bb_check "build folder: current directory" [ "$(value cwd "$OUT" 2>/dev/null)" = "$WSRC" ]
bb_check "build folder: commandline.ini above" [ "$(value 'argv\[2\]' "$OUT" 2>/dev/null)" = "/ABOVE" ]
bb_check "build folder: library above" [ "$(value library "$OUT" 2>/dev/null)" = "$WSRC\\frameprobeenglish.dll" ]

# 4. Which language library loads, and the fallback to English.
LANGDIR=$(folder lang "$ENGLISH" "$GERMAN")
ONLYEN=$(folder onlyen "$ENGLISH")
WLANG=$(bb_winpath "$LANGDIR")
WONLYEN=$(bb_winpath "$ONLYEN")
while read -r dir arg language lib string; do
    run "$dir" frameprobe.exe /LOADLANG "$arg"
    out=$dir/frameprobe.out
    got="$(value language "$out") $(value library "$out") $(value string "$out")"
    [ "$dir" = "$LANGDIR" ] && wdir=$WLANG || wdir=$WONLYEN
    want="$language $wdir\\frameprobe$lib.dll probe $string"
    bb_check "$arg in $(basename "$dir"): want '$want', got '$got'" [ "$got" = "$want" ]
    bb_check "$arg: title" [ "$(value title "$out")" = "Arvex Application (Frameprobe 1.00)" ]
done <<EOF
$LANGDIR /LANG:GER 7 german german
$LANGDIR /LANG:7 7 german german
$LANGDIR /LANG:engl 9 english english
$LANGDIR /LANG:ENGLISH 0 english english
$LANGDIR /LANG:FRENCH 9 english english
$LANGDIR /LANG:HUNGARIAN 9 english english
$ONLYEN /LANG:GER 9 english english
EOF

# 5. No library at all: the box names the English one, then exit code 99.
NODLL=$(folder nodll)
WNODLL=$(bb_winpath "$NODLL")
run_with_box "$NODLL" "Arvex Application" ok /LOADLANG /LANG:GER
bb_check "no library: exit code 99 (got $RC)" [ "$RC" -eq 99 ]
printf 'Arvex Application\nDLL not found:\r%s\\frameprobeenglish.dll\n' "$WNODLL" >"$WORK/expected5"
bb_check "no library: caption and text: $(od -c "$NODLL/box.txt" | head -n 5 | tr '\n' ' ')" cmp -s "$WORK/expected5" "$NODLL/box.txt"
bb_check "no library: main stopped in the loader" [ -z "$(value title "$NODLL/frameprobe.out")" ]

# 5b. The same from a drive's root folder: the name has one backslash after the drive.
ROOTDIR=$(folder rootdrive)
LETTER=
for l in m n o p q; do
    [ -L "$WINEPREFIX/dosdevices/$l:" ] && [ ! -e "$WINEPREFIX/dosdevices/$l:" ] && rm -f "$WINEPREFIX/dosdevices/$l:"
    [ -e "$WINEPREFIX/dosdevices/$l:" ] || { LETTER=$l; break; }
done
bb_check "a free drive letter" [ -n "$LETTER" ]
ln -s "$ROOTDIR" "$WINEPREFIX/dosdevices/$LETTER:"
PROBE_AS="${LETTER^^}:\\frameprobe.exe" run_with_box "$ROOTDIR" "Arvex Application" ok /LOADLANG
rm -f "$WINEPREFIX/dosdevices/$LETTER:"
bb_check "no library in a drive's root: exit code 99 (got $RC)" [ "$RC" -eq 99 ]
printf 'Arvex Application\nDLL not found:\r%s:\\frameprobeenglish.dll\n' "${LETTER^^}" >"$WORK/expected5b"
bb_check "no library in a drive's root: $(od -c "$ROOTDIR/box.txt" | head -n 5 | tr '\n' ' ')" \
    cmp -s "$WORK/expected5b" "$ROOTDIR/box.txt"

# 6. A failed assertion: the report box in English and German, Yes and No; after No the
#    program goes on (no debugger is attached).
LINE=$(grep -n 'ARVEX_ASSERT(argc < 0' "$SRC/frameprobe.cpp" | cut -d: -f1)
EN_BLOCK=$'    Condition: argc < 0\r\n    Location : frameprobe.cpp line '"$LINE"$'\r\n    Last Err.: 0L ()\r\n    Add. Info: probe info\r\n'
DE_BLOCK=$'    Bedingung: argc < 0\r\n    Datei: frameprobe.cpp Zeile '"$LINE"$'\r\n    Code : 0L ()\r\n    Info : probe info\r\n'
EN_TEXT=$'Unexpected condition encountered!\n\nPlease contact Arvex and provide the \nfollowing information (see assert.log):\n\n'"$EN_BLOCK"$'\nDo you want to try to continue with the program?'
DE_TEXT=$'Es ist eine unerwartete Situation aufgetreten!\n\nBitte melden Sie die Umst\xc3\xa4nde des Fehlers und die folgenden\nInformationen an Arvex (siehe auch Datei assert.log):\n\n'"$DE_BLOCK"$'\nWollen Sie jetzt versuchen mit dem Programm fortzufahren?'
while read -r name answer result args; do
    dir=$(folder "$name")
    # shellcheck disable=SC2086
    run_with_box "$dir" "Arvex Application / " "$answer" /FAILASSERT $args
    [ "${name#de}" != "$name" ] && text=$DE_TEXT block=$DE_BLOCK || text=$EN_TEXT block=$EN_BLOCK
    bb_check "$name: exit code 7 after the report (got $RC)" [ "$RC" -eq 7 ]
    bb_check "$name: AssertCondition gave $result" [ "$(value assert "$dir/frameprobe.out")" = "$result" ]
    bb_check "$name: caption with the time" grep -qE '^Arvex Application / [0-9]{2}:[0-9]{2}:[0-9]{2}$' <(head -n 1 "$dir/box.txt")
    printf '%s\n' "$text" >"$dir/expected"
    bb_check "$name: box text: $(tail -n +2 "$dir/box.txt" | od -c | head -n 3 | tr '\n' ' ')" \
        cmp -s "$dir/expected" <(tail -n +2 "$dir/box.txt")
    bb_check "$name: assert.log block" grep -qF "$block" <(tr -d '\0' <"$dir/assert.log")
    bb_check "$name: assert.log header" grep -qE '^--- Arvex Application --- .+ [0-9]{2}:[0-9]{2}:[0-9]{2} ---'$'\r$' "$dir/assert.log"
done <<EOF
en_no no 0 /LANG:ENGL
en_yes yes 1 /LOGIT
de_yes yes 1 /LANG:GER /LOGIT
en_twice yes 1 /NOASSERT /NOASSERT
EOF
bb_check "the report reached the log" has_line "$WORK/en_yes/logit.log" "] *** ASSERTION FAILED: "$'\r'
bb_check "the German report reached the log" has_line "$WORK/de_yes/logit.log" "$(printf '    Bedingung: argc < 0\r')"

# 7. /NOASSERT once: no box, the program goes on at once.
QUIET=$(folder quiet)
run "$QUIET" frameprobe.exe /FAILASSERT /NOASSERT
bb_check "quiet report: exit code 7 (got $RC)" [ "$RC" -eq 7 ]
bb_check "quiet report: AssertCondition gave 1" [ "$(value assert "$QUIET/frameprobe.out")" = 1 ]
bb_check "quiet report: assert.log written" grep -qF "$EN_BLOCK" "$QUIET/assert.log"

bb_assert_no_processes
echo "all frame checks passed"
