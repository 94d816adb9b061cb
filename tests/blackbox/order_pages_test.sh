#!/bin/bash
# The order form's eleven pages in all four languages (screenshots of each), the
# distributor list with its preselection, the products of the chosen distributor, the
# pages of a distributor without web page, bank or direct debit, a one-entry list that
# skips the choice both ways, and the closing text of an order never delivered.
# Usage: order_pages_test.sh BIN_DIR
set -euo pipefail
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/setup_lib.sh"
. "$(dirname "$0")/order_lib.sh"
bb_init "$1"
bb_quiet_locale

run="$BB_TMP/run"
order_prepare "$run"
cp "$run/order.cfg" "$BB_TMP/order.cfg.orig"

# Every page in every language, with the second of three distributors preselected.
for lang in english german french hungarian; do
    cp "$BB_TMP/order.cfg.orig" "$run/order.cfg"
    order_run "$run" $lang
    setup_page 2041
    bb_screenshot $lang-01-welcome
    order_next
    setup_page 2042
    bb_assert_contains "$(setup_state 401)" "selected=1 count=3" "$lang: preselected distributor"
    bb_screenshot $lang-02-distributor
    order_next
    setup_page 2043
    bb_assert_contains "$(setup_text 200)" "Softhaus Weber GmbH" "$lang: distributor address"
    bb_assert_contains "$(setup_state 101 Button)" "visible=1" "$lang: web order button"
    bb_screenshot $lang-03-details
    order_next
    setup_page 2044
    bb_assert_eq "45.00" "$(setup_text 290)" "$lang: unit price as written"
    bb_assert_contains "$(setup_state 284)" "visible=0" "$lang: line without price hidden"
    bb_assert_contains "$(setup_state 204 Edit)" "visible=0" "$lang: quantity of line without price hidden"
    order_set 201 1
    bb_screenshot $lang-04-products
    order_next
    setup_page 2045
    bb_assert_eq "19.00 EUR" "$(setup_text 280 | sed 's/^ *//')" "$lang: subtotal"
    bb_screenshot $lang-05-amounts
    order_next
    setup_page 2046
    bb_screenshot $lang-06-address
    order_next
    setup_page 2047
    bb_assert_contains "$(setup_state 224 Button)" "visible=1" "$lang: direct debit offered"
    bb_assert_contains "$(setup_state 222 Button)" "enabled=0" "$lang: no transfer without bank details"
    bb_screenshot $lang-07-payment
    order_next
    setup_page 2048
    bb_screenshot $lang-08-comment
    order_next
    setup_page 2049
    bb_screenshot $lang-09-document
    order_next
    setup_page 2050
    bb_screenshot $lang-10-delivery
    order_next
    setup_page 2051
    bb_screenshot $lang-11-finish
    setup_click 2
    box=$(bb_msgbox ok | tr -d '\r')
    [ $lang != english ] || bb_assert_contains "$box" "Your order of Editor has not been delivered yet" "closing text"
    bb_expect_exit 0
done

# The third entry chosen: its file becomes the default; no web page, no bank details and
# no direct debit; Cancel keeps what was entered.
cp "$BB_TMP/order.cfg.orig" "$run/order.cfg"
order_run "$run" english
setup_page 2041
order_next
setup_page 2042
bb_drive select --pid "$BB_WINPID" --title "$SETUP_CAPTION" --id 401 --index 2 >/dev/null
order_next
setup_page 2043
bb_assert_contains "$(setup_text 200)" "Pannon Szoftver Kft." "third distributor"
bb_assert_contains "$(setup_state 101 Button)" "visible=0" "no web order page"
bb_screenshot english-03-details-no-web
order_next
setup_page 2044
bb_assert_eq "14900" "$(setup_text 290)" "price of the third distributor"
for n in 2 4 5; do
    bb_assert_contains "$(setup_state 28$n)" "visible=0" "line $n hidden"
done
order_next
setup_page 2045
order_next
setup_page 2046
order_next
setup_page 2047
bb_assert_contains "$(setup_state 222 Button)" "enabled=0" "no transfer without bank details"
for id in 224 283 203 284 204; do
    bb_assert_contains "$(setup_state $id)" "visible=0" "direct debit control $id hidden"
done
bb_screenshot english-07-payment-no-debit
setup_click 2
bb_msgbox no >/dev/null
bb_expect_exit 0
bb_assert_eq "DefaultDistributor=pannon.cfg" "$(grep -a '^DefaultDistributor=' "$run/order.cfg" | tr -d '\r')" "chosen distributor kept"

# One entry: no choice page, in either direction.
cp "$BB_TMP/order.cfg.orig" "$run/order.cfg"
order_cfg "$run/order.cfg" Distributor "northwind.cfg;Northwind Software"
order_run "$run" english
setup_page 2041
order_next
setup_page 2043
bb_assert_contains "$(setup_text 200)" "Northwind Software Ltd." "the only distributor"
order_back
setup_page 2041
setup_click 2
bb_msgbox no >/dev/null
bb_expect_exit 0
bb_assert_eq "DefaultDistributor=northwind.cfg" "$(grep -a '^DefaultDistributor=' "$run/order.cfg" | tr -d '\r')" "only distributor chosen"

bb_assert_no_processes
echo "order pages: all checks passed"
