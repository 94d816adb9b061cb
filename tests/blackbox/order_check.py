"""Checks the order documents of order_delivery_test.sh: for each payment method the saved
file, the document page's text, the decrypted mail and the PDF text agree, and follow the
layout; order.cfg and the log hold no card data.

    order_check.py OUTDIR ORDERCFG LOG CARD EXPIRY COMMENT
"""
import os
import re
import sys

out, cfg, log, card, expiry, comment = sys.argv[1:]
failures = []


def check(what, ok):
    if not ok:
        failures.append(what)


def squeeze(line):
    return re.sub(r" +", " ", line).strip()


PAYMENT = ["Credit card (Visa)", "Credit card (Mastercard)", "Bank transfer", "Cheque enclosed",
           "Direct debit", "Cash on delivery"]

for m in range(6):
    saved = open(os.path.join(out, "order-%d.txt" % m), "rb").read()
    text = saved.decode("cp1252")
    tag = "method %d: " % m
    check(tag + "every line ends in CR LF", saved.count(b"\n") == saved.count(b"\r\n") and saved.endswith(b"\r\n"))
    page = open(os.path.join(out, "page-%d.txt" % m), "rb").read().decode("utf-8")
    check(tag + "page shows the saved document", page.replace("\r", "").rstrip("\n") == text.replace("\r", "").rstrip("\n"))
    mail = os.path.join(out, "mail-%d.txt" % m)
    if m <= 2:
        check(tag + "mail body is the saved document", open(mail, "rb").read() == saved)
    else:
        check(tag + "no mail", not os.path.exists(mail))
    lines = text.split("\r\n")
    check(tag + "first heading", lines[0] == "--- Distributor --------------------------------------"[:45])
    check(tag + "product line", "  %-4s%-30.29s %6.2f" % ("2x", "Editor Pro", 90) in lines)
    check(tag + "second product", "  %-4s%-30.29s %6.2f" % ("1x", "Editor Lite", 19) in lines)
    check(tag + "subtotal", "      %-20s %16s" % ("Subtotal", "EUR 109.00") in lines)
    check(tag + "shipping", "      %-30s %6s" % ("Shipping", "  6.00") in lines)
    check(tag + "total", "      %-20s %16s" % ("Total", "EUR 115.00") in lines)
    check(tag + "amounts end in column 42", all(len(l) == 43 for l in lines if l.endswith(("90.00", "19.00", "109.00", "6.00", "115.00"))))
    check(tag + "articles", "  => W-EPx2x45.00" in lines)
    check(tag + "reference", "  => Ref: LIC-7" in lines)
    label = [l for l in lines if l.startswith("  " + PAYMENT[m])]
    check(tag + "payment label", len(label) == 1)
    if m <= 1:
        check(tag + "card on the document", label and label[0] == "  %s: %s   %s" % (PAYMENT[m], card, expiry))
    if m == 2:
        check(tag + "bank details", "  Landesbank Stuttgart, IBAN DE44 6005 0101 0001 2345 67" in lines)
    signature = any(l.endswith(" (Unterschrift/Signature)") for l in lines)
    if m == 4:
        check(tag + "mandate on a new page", "\f " in lines and "     E I N Z U G S E R M A E C H T I G U N G" in lines)
        check(tag + "account and bank", "Konto: 1234567890" in lines and "Bank:  600 501 01 - Kreissparkasse" in lines)
        check(tag + "no signature line", not signature)
    else:
        check(tag + "signature line", signature)
    # The comment page: after a form feed, the comment rewrapped to 50, 50 and 20.
    i = text.find("\f \r\n \r\n\r\n--- Comment Editor 2.1  ")
    check(tag + "comment page", i >= 0)
    check(tag + "comment rewrapped", ("\r\n%s\r\n%s\r\n%s\r\n" % (comment[:50], comment[50:100], comment[100:])) in text)
    pdf = os.path.join(out, "pdf-%d.txt" % m)
    if os.path.exists(pdf):
        printed = [squeeze(l) for l in open(pdf, encoding="utf-8").read().replace("\f", "\n").split("\n")]
        printed = [l for l in printed if l]
        wanted = [squeeze(l) for l in text.replace("\f", "\r\n").split("\r\n")]
        wanted = [l for l in wanted if l]
        check(tag + "PDF text is the document (%d lines printed, %d wanted)" % (len(printed), len(wanted)), printed == wanted)

stored = open(cfg, "rb").read().decode("cp1252")
for key in ("UserPayCreditcard", "UserPayExp"):
    check("order.cfg without " + key, not re.search("^" + key + "=", stored, re.M | re.I))
check("order.cfg without the card number", card not in stored and expiry not in stored)
check("order.cfg keeps the customer", "UserName=Jane Q. Customer" in stored)
logged = open(log, "rb").read().decode("cp1252", "replace")
check("log written", len(logged) > 0)
check("log without the card number", card not in logged and card.replace(" ", "") not in logged)
check("log without the expiry", expiry not in logged)

for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
