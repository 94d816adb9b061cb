// The order document: one plain text for a fixed-pitch font, built from the order form's
// tables and amounts; amounts end in one column and every line ends with CR LF.
#pragma once

#include "corvid/base/strings.h"
#include "setup/core/orderdata.h"

// Texts of the language library the document is made of ("|" lists).
enum {
    TEXT_ORDER_AMOUNTS = 3190,   // subtotal|shipping|total
    TEXT_ORDER_PAYMENTS = 3195,  // the six payment-method labels
    TEXT_ORDER_SECTIONS = 3196,  // distributor|customer|order|payment|comment
    TEXT_ORDER_PRICENOTE = 3197,
};

// Section headings 0 (distributor) .. 4 (comment), cut to 45 characters, without line end.
enum { ORDER_HEADINGS = 5, ORDER_HEADING_WIDTH = 45 };
STRING OrderHeading(ORDERDATA &data, const ORDERTEXTS &texts, int section);

// The product lines, the dashes, the amounts; *articles gets the article list
// ("ArtNo x quantity x unit price", separated by ", ").
STRING OrderProductBlock(ORDERDATA &data, const ORDERTEXTS &texts, STRING *articles);

// The direct-debit mandate (German), starting with a form feed; isodate is "$DATE".
STRING DirectDebitMandate(ORDERDATA &data, const char *isodate);

// The whole document. isodate is today as YYYY-MM-DD (the mandate), shortdate today in
// the user's short date format (the signature line). The amounts are those of the last
// ComputeTotals.
STRING BuildOrderText(ORDERDATA &data, const ORDERTEXTS &texts, const char *isodate, const char *shortdate);
