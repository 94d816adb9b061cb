#!/bin/bash
# STARTTLS through SChannel against aiosmtpd with STARTTLS required: a certificate from a
# test root made trusted in this prefix goes through; an untrusted one, or one for another
# name, ends with the check's error and no mail.
# Usage: mail_tls_test.sh BIN_DIR
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bb_init "$1"
. "$(dirname "$0")/mail_lib.sh"

run="$BB_TMP/run"
certs="$BB_TMP/certs"
mkdir -p "$run" "$certs"
cp "$BB_BIN/maildemo.exe" "$BB_BIN"/setup*.dll "$run/"
TRUSTED=0
untrust() {
    rm -f "$run/result.txt"
    wine "$run/maildemo.exe" untrust "$(bb_winpath "$certs/root.der")" </dev/null >/dev/null 2>&1 || true
}
tls_cleanup() {
    stop_servers
    [ "$TRUSTED" = 1 ] && untrust
}
bb_on_exit tls_cleanup
result() { tr -d '\r' <"$run/result.txt"; }

# A test root, server certificates it signs for localhost and for another name, and a
# self-signed one for localhost.
cd "$certs"
quiet() { "$@" >/dev/null 2>&1 || bb_fail "$* failed"; }
quiet openssl req -x509 -newkey rsa:2048 -nodes -keyout root.key -out root.pem -days 2 -subj "/CN=Arvex test root" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
quiet openssl x509 -in root.pem -outform DER -out root.der
for name in localhost wrong.example; do
    quiet openssl req -newkey rsa:2048 -nodes -keyout "$name.key" -out "$name.csr" -subj "/CN=$name"
    printf 'subjectAltName=DNS:%s\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n' "$name" >"$name.ext"
    quiet openssl x509 -req -in "$name.csr" -CA root.pem -CAkey root.key -CAcreateserial -days 2 \
        -extfile "$name.ext" -out "$name.pem"
done
quiet openssl req -x509 -newkey rsa:2048 -nodes -keyout self.key -out self.pem -days 2 -subj "/CN=localhost" \
    -addext "subjectAltName=DNS:localhost" -addext "extendedKeyUsage=serverAuth"
cd - >/dev/null


rm -f "$run/result.txt"
wine "$run/maildemo.exe" trust "$(bb_winpath "$certs/root.der")" </dev/null >/dev/null 2>&1
TRUSTED=1
bb_assert_eq "done=1" "$(result)" "test root trusted"

# send NAME CERT HOST [MODE]: one mail through the dialog; sets BOX to the final box's text.
send() {
    local mails="$BB_TMP/mails-$1"
    mkdir -p "$mails"
    server "$1" accept-tls "$mails" "$certs/$2.pem" "$certs/$2.key"
    rm -f "$run/result.txt"
    MAILDEMO_STARTTLS=${4:-2} bb_start "$run/maildemo.exe" dialog "$3:$PORT" buyer@example.org "Shop <shop@example.org>" \
        "Secure order" "A body sent over TLS." - - /LOG:783
    bb_drive wait-window --pid "$BB_WINPID" --title "Mail test" --id 1009 click --id 1009 >/dev/null
    bb_drive msgbox --pid "$BB_WINPID" --answer ok --timeout 20000 >/dev/null
    BOX=$(bb_drive msgbox --pid "$BB_WINPID" --answer ok --timeout 60000 | tr -d '\r')
    bb_drive click --title "Mail test" --id 2 >/dev/null
    bb_expect_exit 0
    cp "$run/logit.log" "$BB_ARTEFACTS/$1-logit.log"
    MAILS=$(ls "$mails" | grep -c '\.eml$' || true)
}

send trusted localhost localhost
bb_assert_eq "Your mail has been sent. Thank you!" "$BOX" "mail over TLS"
bb_assert_eq "sent=1" "$(result)" "sent flag"
bb_assert_eq 1 "$MAILS" "mail arrived"
grep -q "TCPIPIO::StartTls done" "$BB_ARTEFACTS/trusted-logit.log" || bb_fail "no TLS in the log"
grep -q "TLSSESSION::CheckCertificate localhost status=00000000" "$BB_ARTEFACTS/trusted-logit.log" ||
    bb_fail "certificate not checked"

# Without STARTTLS the server refuses the mail (it requires TLS).
send plain localhost localhost 0
bb_assert_contains "$BOX" "530" "plain mail refused"
bb_assert_eq 0 "$MAILS" "no plain mail"

#   name      certificate     error (CERT_E_UNTRUSTEDROOT, CERT_E_CN_NO_MATCH)
for entry in "untrusted|self|800b0109" "wrongname|wrong.example|800b010f"; do
    IFS='|' read -r name cert code <<<"$entry"
    send "$name" "$cert" localhost
    bb_assert_contains "$BOX" "Server certificate not accepted ($code)" "$name"
    bb_assert_eq "sent=0" "$(result)" "$name not sent"
    bb_assert_eq 0 "$MAILS" "$name: no mail"
    grep -q "TCP::WriteCmd MAIL FROM" "$BB_ARTEFACTS/$name-logit.log" && bb_fail "$name: MAIL FROM after a failed check"
done
bb_assert_no_processes
echo "mail over TLS: all checks passed"
