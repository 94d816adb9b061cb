#!/bin/bash
# The mail send dialog (template 2090) against real SMTP servers on 127.0.0.1: aiosmtpd
# accepts, a scripted server of ours plays the faults. The mail that arrives is parsed
# with Python's email package; each fault must end with its error text in the dialog.
# Usage: mail_test.sh BIN_DIR
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bb_init "$1"
. "$(dirname "$0")/mail_lib.sh"

run="$BB_TMP/run"
mkdir -p "$run"
cp "$BB_BIN/maildemo.exe" "$BB_BIN"/setup*.dll "$run/"
rm -f "$BB_ARTEFACTS"/*.log

mail_cleanup() {
    stop_servers
    cp "$BB_TMP"/fault-*.log "$BB_ARTEFACTS/" 2>/dev/null || true
}
bb_on_exit mail_cleanup
result() { tr -d '\r' <"$run/result.txt"; }

# open_dialog HOST BODY [ATTACHMENT CREDENTIALS [OPTIONS...]]: the dialog of a mail to
# buyer@example.org, waiting for the user.
open_dialog() {
    local host=$1 body=$2 attach=${3:--} credentials=${4:--}
    shift 4 2>/dev/null || shift $#
    rm -f "$run/result.txt"
    bb_start "$run/maildemo.exe" dialog "$host" "buyer@example.org" "Shop <shop@example.org>" "Order 42" \
        "$body" "$attach" "$credentials" "$@"
    bb_drive wait-window --pid "$BB_WINPID" --title "Mail test" --id 1009 >/dev/null
}
# press_send: the Send button, then OK on the question about the connection.
press_send() {
    bb_drive click --title "Mail test" --id 1009 >/dev/null
    bb_assert_eq "Please press OK when an Internet connection is available" \
        "$(bb_drive msgbox --pid "$BB_WINPID" --answer ok --timeout 20000 | tr -d '\r')" "connection question"
}
# expect_sent: the thank-you box and the status line; Cancel has become Done.
expect_sent() {
    bb_assert_eq "Your mail has been sent. Thank you!" \
        "$(bb_drive msgbox --pid "$BB_WINPID" --answer ok --timeout 60000 | tr -d '\r')" "success box"
    bb_drive text --title "Mail test" --id 1005 --expect "Your mail has been sent. Thank you!" >/dev/null
    bb_drive text --title "Mail test" --id 2 --expect "Done" state --expect "enabled=1" >/dev/null
    bb_drive state --title "Mail test" --id 1009 --expect "enabled=0" >/dev/null
}
# expect_error TEXT: the error box names TEXT, the status line shows it, Send works again.
expect_error() {
    local box
    box=$(bb_drive msgbox --pid "$BB_WINPID" --answer ok --timeout 60000 | tr -d '\r')
    bb_assert_eq "An error occurred ($1)!  Please try the send button again or use fax/mail or your own email program to send the text." \
        "$box" "error box"
    bb_drive text --title "Mail test" --id 1005 --expect "Error: $1" >/dev/null
    bb_drive state --title "Mail test" --id 1009 --expect "enabled=1" >/dev/null
    bb_drive text --title "Mail test" --id 2 --expect "Done" >/dev/null
}
close_dialog() {
    bb_drive click --title "Mail test" --id 2 >/dev/null
    bb_expect_exit 0
    bb_assert_eq "sent=$1" "$(result)" "sent flag"
}

outdir="$BB_TMP/mails"
mkdir -p "$outdir"
server accept accept "$outdir"
ACCEPT=$PORT

# A mail with an attachment through the dialog: the user edits the subject; what arrives
# is parsed as a mail program would.
long=$(printf 'L%.0s' $(seq 990))
body="Dear shop,\nline with trailing blanks   \n.\n..two dots\n$long\nend"
printf 'attached \x00\x01\xff bytes\r\n' >"$run/order.dat"
open_dialog "127.0.0.1:$ACCEPT" "$body" "$(bb_winpath "$run/order.dat")" - /LOG:783
bb_assert_eq "buyer@example.org" "$(bb_drive text --title 'Mail test' --id 1001 | tr -d '\r')" "receiver shown"
bb_drive settext --title "Mail test" --id 1003 --text "Order 42 (edited)" >/dev/null
bb_screenshot dialog-english
press_send
expect_sent
bb_screenshot sent-english
close_dialog 1
[ -s "$outdir/1.eml" ] || bb_fail "no mail arrived"
$PY - "$outdir/1.eml" "$run/order.dat" "$long" <<'PYEOF' || bb_fail "the mail that arrived is not right"
import email, email.utils, sys
from email import policy
raw = open(sys.argv[1], "rb").read()
msg = email.message_from_bytes(raw, policy=policy.compat32)
def check(what, want, got):
    if want != got:
        sys.exit("%s: expected %r, got %r" % (what, want, got))
check("From", "Shop <shop@example.org>", msg["From"])
check("To", "buyer@example.org", msg["To"])
check("Subject", "Order 42 (edited)", msg["Subject"])
when = email.utils.parsedate_to_datetime(msg["Date"])
check("Date zone", 0, when.utcoffset().total_seconds())
check("multipart", True, msg.is_multipart())
parts = msg.get_payload()
text = parts[0].get_payload(decode=True).decode("latin-1")
lines = text.split("\r\n")
check("body lines", ["Dear shop,", "line with trailing blanks", ".", "..two dots", sys.argv[3], "end", ""], lines)
check("attachment name", "order.dat", parts[1].get_filename())
check("attachment type", "application/octet-stream", parts[1].get_content_type())
check("attachment data", open(sys.argv[2], "rb").read(), parts[1].get_payload(decode=True))
PYEOF
bb_assert_eq "MAIL FROM:buyer@example.org
RCPT TO:buyer@example.org" "$(cat "$outdir/1.env")" "envelope uses the receiver's address"

# The log of that connection: the documented lines, and the message bytes in hex dumps.
log="$run/logit.log"
[ -s "$log" ] || bb_fail "no log written"
cp "$log" "$BB_ARTEFACTS/accept-logit.log"
for line in "TCP::WriteCmd EHLO " "TCP::WriteCmd MAIL FROM:<buyer@example.org>" "TCP::WriteCmd returned 250" \
    "TCPIPIO::SEND : " "TCPIPIO::RECV : " "TCPIPIO::~MakeCall last error = 0" "EMAIL::SendMail before writing the message" \
    "BASEIO::Daemon" "RINGBUFFER::Write"; do
    grep -qF "$line" "$log" || bb_fail "log lacks \"$line\""
done

# Faults: each ends with its text in the dialog, and Send works again.
#   mode        error text
faults=(
    "refuse-rcpt|550 5.1.1 No such user here"
    "drop-data|Remote disconnected"
    "silent|No response"
    "longreply|550 $(printf 'x%.0s' $(seq 251))"
)
for entry in "${faults[@]}"; do
    mode=${entry%%|*}
    want=${entry#*|}
    server "fault-$mode" fault "$mode" "$BB_TMP/fault-$mode.log"
    open_dialog "127.0.0.1:$PORT" "A body of a few words."
    press_send
    expect_error "$want"
    [ "$mode" = refuse-rcpt ] && bb_screenshot error-english
    close_dialog 0
done
grep -q "^DATA" "$BB_TMP/fault-refuse-rcpt.log" && bb_fail "DATA sent after a refused RCPT"
grep -q "^QUIT" "$BB_TMP/fault-refuse-rcpt.log" && bb_fail "QUIT sent after a refused RCPT"

# No server at all: the connection's own error text.
stop_servers
server accept accept "$outdir"
ACCEPT=$PORT
server free fault silent "$BB_TMP/free.log"
stop_servers
open_dialog "127.0.0.1:$PORT" "A body of a few words."
press_send
expect_error "No response"
close_dialog 0
open_dialog "no-such-host.invalid" "A body of a few words."
press_send
expect_error "Host not found"
close_dialog 0
server accept accept "$outdir"
ACCEPT=$PORT

# A retry from the dialog after a refusal goes through.
server refuse-once fault refuse-once "$BB_TMP/fault-refuse-once.log"
open_dialog "127.0.0.1 $PORT" "A body of a few words."
press_send
expect_error "550 5.1.1 No such user here"
press_send
expect_sent
close_dialog 1
bb_assert_eq 2 "$(grep -c '^SESSION' "$BB_TMP/fault-refuse-once.log")" "two sessions"

# Greeting and EHLO of several lines go straight to MAIL FROM; a 502 to EHLO gets HELO.
for mode in multiline ehlo502; do
    server "$mode" fault "$mode" "$BB_TMP/fault-$mode.log"
    open_dialog "127.0.0.1:$PORT" "A body of a few words."
    press_send
    expect_sent
    close_dialog 1
done
bb_assert_eq "EHLO localhost
MAIL FROM:<buyer@example.org>" "$(grep -E '^(EHLO|HELO|MAIL)' "$BB_TMP/fault-multiline.log")" "multi-line EHLO"
bb_assert_eq "EHLO localhost
HELO localhost
MAIL FROM:<buyer@example.org>" "$(grep -E '^(EHLO|HELO|MAIL)' "$BB_TMP/fault-ehlo502.log")" "HELO after 502"

# Authentication: CRAM-MD5 with RFC 2195's values and AUTH LOGIN; no credential in the log.
printf 'tim\ntanstaaftanstaaf\n' >"$run/credentials.txt"
for mode in cram login; do
    server "auth-$mode" fault "$mode" "$BB_TMP/fault-$mode.log"
    open_dialog "127.0.0.1:$PORT" "A body of a few words." - "$(bb_winpath "$run/credentials.txt")" /LOG:783
    press_send
    expect_sent
    close_dialog 1
    cp "$run/logit.log" "$BB_ARTEFACTS/$mode-logit.log"
    grep -q "TCP::WriteCmd \*\*\*\*\*\*" "$run/logit.log" || bb_fail "$mode: credential line not masked"
    # The secrets in clear, base64 and in the hex dumps' byte form.
    for secret in tanstaaftanstaaf dGFuc3RhYWZ0YW5zdGFhZg dGltIGI5MTNh "74 61 6e 73 74 61 61 66" "64 47 46 75"; do
        grep -qF "$secret" "$run/logit.log" && bb_fail "$mode: the log shows a credential ($secret)"
    done
    grep -q "^235\|AUTH" "$BB_TMP/fault-$mode.log" || bb_fail "$mode: no AUTH"
done
grep -qF "TCP::WriteCmd AUTH CRAM-MD5" "$BB_ARTEFACTS/cram-logit.log" || bb_fail "no AUTH CRAM-MD5"
grep -qF "TCP::WriteCmd AUTH LOGIN" "$BB_ARTEFACTS/login-logit.log" || bb_fail "no AUTH LOGIN"

# A body of three characters or fewer is not sent.
open_dialog "127.0.0.1:$ACCEPT" "abc"
bb_drive click --title "Mail test" --id 1009 >/dev/null
bb_drive text --title "Mail test" --id 2 --expect "Done" >/dev/null
bb_drive state --title "Mail test" --id 1009 --expect "enabled=0" >/dev/null
close_dialog 0

# The dialog in the four languages; German has its own Cancel text and messages.
open_dialog "127.0.0.1:$ACCEPT" "A body of a few words." - - /LANG:GER
bb_assert_eq "Abbruch" "$(bb_drive text --title 'Mail test' --id 2 | tr -d '\r')" "German Cancel"
bb_screenshot dialog-german
bb_drive click --title "Mail test" --id 1009 >/dev/null
bb_assert_eq "Bitte klicken Sie auf OK, wenn Sie eine Internetverbindung hergestellt haben." \
    "$(bb_drive msgbox --pid "$BB_WINPID" --answer ok --timeout 20000 | tr -d '\r')" "German question"
bb_assert_eq "Die eMail wurde verschickt. Vielen Dank!" \
    "$(bb_drive msgbox --pid "$BB_WINPID" --answer ok --timeout 60000 | tr -d '\r')" "German success"
bb_drive text --title "Mail test" --id 2 --expect "Fertig" >/dev/null
close_dialog 1
open_dialog "127.0.0.1:$ACCEPT" "A body of a few words." - - /LANG:FRENCH
bb_assert_eq "Cancel" "$(bb_drive text --title 'Mail test' --id 2 | tr -d '\r')" "French Cancel"
bb_screenshot dialog-french
close_dialog 0
bb_quiet_locale
LC_ALL=hu_HU.UTF-8 open_dialog "127.0.0.1:$ACCEPT" "A body of a few words." - - /LANG:HUNGARIAN
bb_screenshot dialog-hungarian
close_dialog 0
exec 2>&3 3>&-
bb_assert_no_processes
echo "mail: all checks passed"
