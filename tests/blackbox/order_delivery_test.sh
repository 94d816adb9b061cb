#!/bin/bash
# Orders entered through the real pages of setup /ORDER, one per payment method (one with
# a comment), each saved, mailed to an SMTP server on loopback where the method allows
# it, and printed to the PDF queue for a card and a direct-debit order; the saved file,
# the page's document, the decrypted mail and the PDF text agree with each other and
# with the layout. The card data reach neither order.cfg nor the log. A second run:
# printed, then the mail dialog cancelled, gives the closing text of an order not
# delivered.
# Usage: order_delivery_test.sh BIN_DIR
set -euo pipefail
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/setup_lib.sh"
. "$(dirname "$0")/order_lib.sh"
bb_init "$1"
bb_quiet_locale

SERVERS="$(cd "$(dirname "$0")" && pwd)/smtpservers.py"
CHECK="$(cd "$(dirname "$0")" && pwd)/order_check.py"
PY=/usr/bin/python3
lpstat -p PDF >/dev/null 2>&1 || bb_fail "no CUPS queue PDF: start it with tools/cups-queue.sh (cups_start) before wine_start"
pdfdir="$HOME/PDF"
run="$BB_TMP/run"
out="$BB_TMP/out"
mails="$BB_TMP/mails"
mkdir -p "$out" "$mails"
order_prepare "$run"
SERVER_PID=
cleanup() {
    [ -z "$SERVER_PID" ] || { kill "$SERVER_PID" 2>/dev/null || true; wait "$SERVER_PID" 2>/dev/null || true; }
    cp "$run"/logit.log "$run"/order.cfg "$out"/* "$BB_ARTEFACTS/" 2>/dev/null || true
}
bb_on_exit cleanup

$PY "$SERVERS" accept "$mails" "$BB_TMP/port" </dev/null >>"$BB_ARTEFACTS/server.log" 2>&1 &
SERVER_PID=$!
for i in $(seq 100); do [ -s "$BB_TMP/port" ] && break; sleep 0.1; done
[ -s "$BB_TMP/port" ] || bb_fail "SMTP server did not start"
PORT=$(cat "$BB_TMP/port")
order_cfg "$run/weber.cfg" DistributorEmail "bestellung@softhaus-weber.example|127.0.0.1:$PORT"
order_cfg "$run/weber.cfg" DistributorBank "Landesbank Stuttgart, IBAN DE44 6005 0101 0001 2345 67"
order_cfg "$run/northwind.cfg" DistributorEmail "orders@northwind.example|127.0.0.1:$PORT"

decoder="$BB_BIN/../../native/bin/orderdecode"
decode() {
    if [ -x "$decoder" ]; then "$decoder" --raw -o "$2" "$1"; else wine "$BB_BIN/orderdecode.exe" --raw -o "$(bb_winpath "$2")" "$(bb_winpath "$1")" </dev/null; fi
}

# print_order NAME: Print on the delivery page, OK in the print dialog and the box; the
# PDF that holds NAME (the customer) as BB_TMP/NAME.pdf.
print_order() {
    local before
    before=$(date +%s)
    setup_click 108
    bb_drive wait-window --pid "$BB_WINPID" --class '#32770' --title Print click --id 1 --ctl-class Button >/dev/null
    bb_assert_eq "Printing the order has been completed." "$(bb_msgbox ok | tr -d '\r')" "print box"
    local i f
    for i in $(seq 300); do
        for f in $(find "$pdfdir" -name 'ORDER*.pdf' -newermt "@$((before - 1))" 2>/dev/null); do
            pdfinfo "$f" >/dev/null 2>&1 && pdftotext -layout "$f" - 2>/dev/null | grep -q "$1" && {
                cp "$f" "$BB_TMP/$1.pdf"
                cp "$f" "$BB_ARTEFACTS/$1.pdf"
                return 0
            }
        done
        sleep 0.2
    done
    bb_fail "no PDF of the order of $1 in $pdfdir"
}

# save_order PATH: Save on the delivery page, the path typed into the file dialog.
save_order() {
    setup_click 107
    bb_drive wait-window --pid "$BB_WINPID" --class '#32770' --title "Save the order as" \
        settext --ctl-class Edit --text "$(bb_winpath "$1")" click --id 1 --ctl-class Button >/dev/null
    bb_assert_eq "Saving the order has been completed." "$(bb_msgbox ok | tr -d '\r')" "save box"
}

# mail_order: Mail on the delivery page, Send, the connection question and the success
# box, then Done.
mail_order() {
    setup_click 106
    bb_drive wait-window --pid "$BB_WINPID" --title "Feedback on Editor" --id 1009 click --id 1009 >/dev/null
    bb_msgbox ok --timeout 20000 >/dev/null
    bb_assert_eq "Your mail has been sent. Thank you!" "$(bb_msgbox ok --timeout 60000 | tr -d '\r')" "mail sent"
    bb_drive click --pid "$BB_WINPID" --title "Feedback on Editor" --id 2 >/dev/null
}

customer="Jane Q. Customer"
card="4111 1111 1111 1119"
expiry="11/29"
comment=$(printf 'C%.0s' $(seq 50); printf 'o%.0s' $(seq 50); printf 'x%.0s' $(seq 20))

order_run "$run" english /LOGIT /LOG:783
setup_page 2041
order_next
setup_page 2042
order_next
setup_page 2043
order_next
setup_page 2044
order_set 200 2
order_set 201 1
order_next
bb_assert_contains "$(bb_msgbox no | tr -d '\r')" "Editor Pro" "notice of the U rule"
setup_page 2045
bb_assert_eq "109.00 EUR|  6.00 EUR|115.00 EUR" "$(setup_text 280)|$(setup_text 281)|$(setup_text 282)" "amounts"
order_set 201 "LIC-7"
order_next
setup_page 2046
i=201
for v in "$customer" "Hauptstr. 1" "Hinterhaus" "10115 Berlin" "Germany" "+49 30 123456" "+49 30 123457" "jane@example.org"; do
    order_set $i "$v"
    i=$((i + 1))
done
order_next
setup_page 2047

for m in 0 1 2 3 4 5; do
    setup_click $((220 + m))
    case $m in
    0 | 1) order_set 201 "$card"; order_set 202 "$expiry" ;;
    4) order_set 203 "1234567890"; order_set 204 "600 501 01 - Kreissparkasse" ;;
    esac
    order_next
    if [ $m = 2 ]; then
        bb_assert_contains "$(bb_msgbox ok | tr -d '\r')" "IBAN DE44 6005 0101 0001 2345 67" "bank details box"
    fi
    setup_page 2048
    [ $m != 0 ] || order_set 200 "$comment"
    order_next
    setup_page 2049
    setup_text 200 >"$out/page-$m.txt"
    [ $m != 0 ] || bb_screenshot document-card
    [ $m != 4 ] || bb_screenshot document-debit
    order_next
    setup_page 2050
    target="$out/order-$m.txt"
    if [ $m = 0 ]; then
        # A folder far deeper than the file dialog's old 128 characters.
        deep="$out/$(printf 'a%.0s' $(seq 60))/$(printf 'b%.0s' $(seq 60))/$(printf 'c%.0s' $(seq 60))"
        mkdir -p "$deep"
        save_order "$deep/order-0.txt"
        cp "$deep/order-0.txt" "$target"
    else
        save_order "$target"
    fi
    if [ $m -le 2 ]; then
        n=$(find "$mails" -name "*.eml" | wc -l)
        mail_order
        for i in $(seq 100); do [ -s "$mails/$((n + 1)).eml" ] && break; sleep 0.1; done
        decode "$mails/$((n + 1)).eml" "$out/mail-$m.txt"
    else
        setup_click 106
        bb_assert_contains "$(bb_msgbox ok | tr -d '\r')" "cannot be mailed" "no mail for method $m"
    fi
    if [ $m = 0 ] || [ $m = 4 ]; then
        print_order "$customer"
        pdftotext -layout "$BB_TMP/$customer.pdf" "$out/pdf-$m.txt"
    fi
    order_back
    setup_page 2049
    order_back
    setup_page 2048
    order_back
    setup_page 2047
done
for page in 2048 2049 2050 2051; do
    order_next
    setup_page $page
done
setup_click 2
bb_assert_eq "Thank you for ordering Editor." "$(bb_msgbox ok | tr -d '\r')" "closing text"
bb_expect_exit 0

$PY "$CHECK" "$out" "$run/order.cfg" "$run/logit.log" "$card" "$expiry" "$comment" || bb_fail "order documents disagree"

# Printed, then the mail dialog closed without sending: not delivered.
order_run "$run" english
setup_page 2041
order_next
setup_page 2042
bb_drive select --pid "$BB_WINPID" --title "$SETUP_CAPTION" --id 401 --index 0 >/dev/null
order_next
for page in 2043 2044 2045 2046; do
    setup_page $page
    order_next
done
setup_page 2047
setup_click 220
bb_assert_eq "0000-0000-0000-0000|00/00" "$(setup_text 201)|$(setup_text 202)" "card masks again"
for page in 2048 2049 2050; do
    order_next
    setup_page $page
done
print_order "$customer"
setup_click 106
bb_drive wait-window --pid "$BB_WINPID" --title "Feedback on Editor" --id 1009 click --id 2 >/dev/null
order_next
setup_page 2051
bb_assert_eq "" "$(setup_text 279)" "no delivery note"
setup_click 2
bb_assert_contains "$(bb_msgbox ok | tr -d '\r')" "has not been delivered yet" "closing text after a cancelled mail"
bb_expect_exit 0

bb_assert_no_processes
echo "order delivery: all checks passed"
