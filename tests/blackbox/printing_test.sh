#!/bin/bash
# PRINTER on a real printer queue: the CUPS queue "PDF" (cups-pdf, started by test.sh
# through tools/cups-queue.sh before the Wine session) writes each job as a PDF into
# $HOME/PDF; the printed text is read back with pdftotext and pdfinfo.
# Usage: printing_test.sh BIN_DIR
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bb_init "$1"

lpstat -p PDF >/dev/null 2>&1 || bb_fail "no CUPS queue PDF: start it with tools/cups-queue.sh (cups_start) before wine_start"
outdir="$HOME/PDF"
run="$BB_TMP/run"
mkdir -p "$run"
cp "$BB_BIN/winmiscdemo.exe" "$BB_BIN"/setup*.dll "$run/"

# print NAME TEXT [dialog]: prints TEXT as document NAME; sets $pdf to the job's file.
print_job() {
    local name=$1 how=${3:-default}
    printf '%b' "$2" >"$run/$name.txt"
    rm -f "$run/result.txt" "$outdir/$name"*.pdf
    if [ "$how" = dialog ]; then
        bb_start "$run/winmiscdemo.exe" print "$(bb_winpath "$run/$name.txt")" dialog "$name"
        bb_drive wait-window --pid "$BB_WINPID" --class '#32770' --title Print >/dev/null
        bb_drive state --id 1057 --expect enabled=0 >/dev/null
        bb_drive click --id 1 --ctl-class Button
    else
        bb_start --plain "$run/winmiscdemo.exe" print "$(bb_winpath "$run/$name.txt")" default "$name"
    fi
    bb_expect_exit 0 60
    bb_assert_eq "printed=1" "$(tr -d '\r' <"$run/result.txt")" "print of $name"
    pdf=
    local i
    for i in $(seq 300); do
        pdf=$(ls "$outdir/$name"*.pdf 2>/dev/null | head -1 || true)
        # cups-pdf writes the file in place: wait until pdfinfo can read it whole.
        [ -n "$pdf" ] && pdfinfo "$pdf" >/dev/null 2>&1 && break
        pdf=
        sleep 0.2
    done
    [ -n "$pdf" ] || bb_fail "no PDF of $name in $outdir: $(lpstat -W all -o 2>&1 | tail -3)"
    cp "$pdf" "$BB_ARTEFACTS/"
}
pages() { pdfinfo "$pdf" | sed -n 's/^Pages: *//p'; }
# The text of one page, blanks squeezed (where things are is checked with word_at).
page_text() { pdftotext -layout -f "$1" -l "$1" "$pdf" - | tr -d '\f' | tr -s ' ' | sed -e 's/ $//' -e '/^$/d'; }
# x and y of a word on page 1 (the first occurrence).
word_at() { pdftotext -bbox -f 1 -l 1 "$pdf" - | sed -n "s/.*xMin=\"\([0-9.]*\)\" yMin=\"\([0-9.]*\)\".*>$1<\/word>.*/\1 \2/p" | head -1; }
near() { awk -v a="$1" -v b="$2" -v tol="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= tol) }'; }

name="winmisc-$$"
print_job "$name" 'A\tB\nName:\tAlpha\r\nABCDEFGHIJ\tK\nGr\xfc\xdfe aus K\xf6ln\n\fSecond page\n\f'

# Form feeds: page 2 starts with the text after the first; the last leaves an empty page.
bb_assert_eq "3" "$(pages)" "pages"
bb_assert_eq "$name" "$(pdfinfo "$pdf" | sed -n "s/^Title: *//p")" "document title"
bb_assert_eq "$(printf 'A B\nName: Alpha\nABCDEFGHIJ K\nGrüße aus Köln')" "$(page_text 1)" "page 1"
bb_assert_eq "Second page" "$(page_text 2)" "page 2"
bb_assert_eq "" "$(page_text 3)" "page 3"

# Tabs stop every 8 cells from the left margin; line feeds (LF, CR LF) return to it.
read -r ax ay <<<"$(word_at A)"
read -r bx by <<<"$(word_at B)"
read -r nx ny <<<"$(word_at Name:)"
read -r alx _ <<<"$(word_at Alpha)"
read -r rx ry <<<"$(word_at ABCDEFGHIJ)"
read -r kx _ <<<"$(word_at K)"
read -r gx gy <<<"$(word_at Grüße)"
cell=$(pdftotext -bbox -f 1 -l 1 "$pdf" - | sed -n 's/.*xMin="\([0-9.]*\)".*xMax="\([0-9.]*\)".*>ABCDEFGHIJ<\/word>.*/\1 \2/p' |
    awk '{ print ($2 - $1) / 10 }')
tab=$(awk -v a="$ax" -v b="$bx" 'BEGIN { print b - a }')
near "$tab" "$(awk -v c="$cell" 'BEGIN { print 8 * c }')" 1.5 || bb_fail "tab stop at $tab, cell $cell"
near "$alx" "$bx" 0.1 || bb_fail "Alpha at $alx, B at $bx: not the same tab stop"
near "$kx" "$(awk -v a="$ax" -v t="$tab" 'BEGIN { print a + 2 * t }')" 0.1 || bb_fail "second tab stop at $kx"
for x in "$nx" "$rx" "$gx"; do near "$x" "$ax" 0.1 || bb_fail "line starts at $x, not at the margin $ax"; done
lf=$(awk -v a="$ay" -v b="$ny" 'BEGIN { print b - a }')
crlf=$(awk -v a="$ny" -v b="$ry" 'BEGIN { print b - a }')
near "$lf" "$crlf" 0.1 || bb_fail "LF advances $lf, CR LF $crlf"
awk -v d="$lf" 'BEGIN { exit !(d > 5) }' || bb_fail "line feed advances only $lf"

# A long text starts new pages by itself and loses no line.
long=
for i in $(seq 1 150); do long+="line $i\n"; done
print_job "$name-long" "$long"
[ "$(pages)" -ge 3 ] || bb_fail "150 lines on $(pages) pages"
bb_assert_eq "$(seq 1 150 | sed 's/^/line /')" "$(pdftotext -layout "$pdf" - | tr -d '\f' | sed -e 's/ *$//' -e '/^$/d')" "long text"

# Through the print dialog (the order form's way): OK prints, Cancel prints nothing.
print_job "$name-dialog" 'Printed through the dialog\n' dialog
bb_assert_eq "Printed through the dialog" "$(page_text 1)" "dialog print"
rm -f "$run/result.txt"
bb_start "$run/winmiscdemo.exe" print "$(bb_winpath "$run/$name.txt")" dialog "$name-cancel"
bb_drive wait-window --pid "$BB_WINPID" --class '#32770' --title Print >/dev/null
bb_drive click --id 2 --ctl-class Button
bb_expect_exit 0
bb_assert_eq "printed=0" "$(tr -d '\r' <"$run/result.txt")" "cancelled print"
sleep 1
[ -z "$(ls "$outdir/$name-cancel"*.pdf 2>/dev/null)" ] || bb_fail "a cancelled print made a PDF"

# A Hungarian user's text (code page 1250: "\xf5" is "ő", "\xfb" is "ű") keeps its
# letters: the font is made in the system's character set, not in Western ANSI.
locdir="$BB_TMP/locale"
mkdir -p "$locdir"
[ -d "$locdir/hu_HU.UTF-8" ] || localedef -i hu_HU -f UTF-8 "$locdir/hu_HU.UTF-8" >/dev/null 2>&1 ||
    bb_fail "no locale hu_HU.UTF-8"
printf 'Sz\xf5r \xfcr\xfcl\xe9s h\xfbt\xf5\n' >"$run/$name-hu.txt"
rm -f "$run/result.txt" "$outdir/$name-hu"*.pdf
LOCPATH="$locdir" LC_ALL=hu_HU.UTF-8 bb_start --plain "$run/winmiscdemo.exe" print \
    "$(bb_winpath "$run/$name-hu.txt")" default "$name-hu"
bb_expect_exit 0 60
for i in $(seq 300); do
    pdf=$(ls "$outdir/$name-hu"*.pdf 2>/dev/null | head -1 || true)
    [ -n "$pdf" ] && pdfinfo "$pdf" >/dev/null 2>&1 && break
    pdf=
    sleep 0.2
done
[ -n "$pdf" ] || bb_fail "no PDF of the Hungarian print"
cp "$pdf" "$BB_ARTEFACTS/"
bb_assert_eq "Szőr ürülés hűtő" "$(page_text 1)" "Hungarian print"

rm -f "$outdir/$name"*.pdf
bb_assert_no_processes
echo "printing: all checks passed"
