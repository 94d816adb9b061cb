# Sourced by test.sh: a CUPS queue "PDF" that prints into PDF files ($HOME/PDF, the Out
# setting of cups-pdf), so the printing tests reach a real printer queue. Wine learns the
# queues when its session starts: call cups_start before wine_start.
# Idempotent: a running cupsd and an existing queue are kept; cups_stop ends only the
# cupsd that cups_start started.
CUPS_STARTED_PID=

cups_start() {
    [ "$(id -u)" -eq 0 ] || { echo "cups_start: needs root (cupsd, lpadmin)" >&2; return 1; }
    if ! lpstat -r 2>/dev/null | grep -q "is running"; then
        mkdir -p /run/cups
        cupsd -f </dev/null >/dev/null 2>&1 &
        CUPS_STARTED_PID=$!
        local i
        for i in $(seq 100); do
            lpstat -r 2>/dev/null | grep -q "is running" && break
            sleep 0.1
        done
        lpstat -r 2>/dev/null | grep -q "is running" || { echo "cups_start: cupsd did not start" >&2; return 1; }
    fi
    # lpadmin warns that PPD drivers are deprecated; its failure is what matters.
    if ! lpstat -p PDF >/dev/null 2>&1; then
        lpadmin -p PDF -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null ||
            { echo "cups_start: cannot add the queue PDF" >&2; return 1; }
    fi
    lpadmin -d PDF 2>/dev/null || { echo "cups_start: cannot make PDF the default queue" >&2; return 1; }
}

cups_stop() {
    if [ -n "$CUPS_STARTED_PID" ]; then
        kill "$CUPS_STARTED_PID" 2>/dev/null || true
        wait "$CUPS_STARTED_PID" 2>/dev/null || true
        CUPS_STARTED_PID=
    fi
}
