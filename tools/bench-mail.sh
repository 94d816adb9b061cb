#!/bin/bash
# Sends a 1 MB message COUNT times to one aiosmtpd server on 127.0.0.1, with
# EMAIL::SendMail (maildemo under Wine, timed inside the program, so Wine's process start
# is left out) and with curl's SMTP client (one curl process per mail, timed around it),
# and prints the milliseconds per mail and their ratio.
# Usage: tools/bench-mail.sh [COUNT]   (needs the Windows tree built: bash test.sh or build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
COUNT=${1:-20}
BUILD=${BUILD_DIR:-build}
[ -f "$BUILD/win/bin/maildemo.exe" ] || { echo "build the Windows tree first" >&2; exit 1; }
. tools/wine-env.sh "$BUILD"
work=$(mktemp -d)
server=
finish() {
    if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
    wine_stop
    rm -rf "$work"
}
trap finish EXIT
wine_start
mkdir -p "$work/run" "$work/mails"
cp "$BUILD/win/bin/maildemo.exe" "$BUILD"/win/bin/setup*.dll "$work/run/"
/usr/bin/python3 tests/blackbox/smtpservers.py accept "$work/mails" "$work/port" </dev/null >/dev/null 2>&1 &
server=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")
# 1 MB of text lines of 75 characters.
/usr/bin/python3 -c "
import sys
line = ('0123456789abcdefghijklmnopqrstuvwxyz' * 3)[:75]
n = (1 << 20) // 77 + 1
open(sys.argv[1], 'w', newline='').write((line + '\n') * n)
printf = open(sys.argv[2], 'w', newline='')
printf.write('From: bench@example.org\r\nTo: buyer@example.org\r\nSubject: bench\r\n\r\n' + (line + '\r\n') * n)
" "$work/body.txt" "$work/message.txt"
wine "$work/run/maildemo.exe" bench "127.0.0.1:$port" buyer@example.org "Z:${work//\//\\}\\body.txt" "$COUNT" </dev/null >/dev/null 2>&1
ours=$(tr -d '\r' <"$work/run/result.txt")
start=$(date +%s%N)
for _ in $(seq "$COUNT"); do
    curl -s "smtp://127.0.0.1:$port" --mail-from buyer@example.org --mail-rcpt buyer@example.org -T "$work/message.txt"
done
end=$(date +%s%N)
curl_ms=$(( (end - start) / 1000000 ))
ours_ms=$(sed -n 's/.* ms=\([0-9.]*\).*/\1/p' <<<"$ours")
sent=$(sed -n 's/^sent=\([0-9]*\).*/\1/p' <<<"$ours")
arrived=$(ls "$work/mails"/*.eml | wc -l)
echo "message: $(stat -c %s "$work/message.txt") bytes; $COUNT mails each; $arrived arrived"
echo "EMAIL::SendMail: sent $sent, $ours_ms ms in all, $(/usr/bin/python3 -c "print(round($ours_ms/$COUNT,1))") ms per mail"
echo "curl:            $curl_ms ms in all, $(/usr/bin/python3 -c "print(round($curl_ms/$COUNT,1))") ms per mail"
echo "ratio SendMail/curl: $(/usr/bin/python3 -c "print(round($ours_ms/$curl_ms,2))")"
