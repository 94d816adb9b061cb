// The order form's data: the order table ("order.cfg"), the chosen distributor's table,
// the defaults, the price-list expiry, the amounts and the product rules.
#pragma once

#include <functional>

#include "corvid/base/stringarray.h"
#include "corvid/base/strings.h"

// Product lines 0 .. ORDER_LINES-1; line n is Prod n, Price n, ArtNo n, Rule n of the
// distributor and Amt n of the order.
#define ORDER_LINES 6

// The key of line n: the name followed by the number ("Prod0", "Amt5").
STRING OrderLineKey(const char *name, int n);

// Numbered texts of the language library: the program reads its resources, tests a table.
typedef std::function<STRING(int number)> ORDERTEXTS;
// A question with Yes and No (the wizard asks it over its frame); 1 for Yes.
typedef std::function<int(const STRING &question)> ORDERASK;

// Message texts of the rule clauses and the question that follows each.
enum {
    TEXT_RULE_EXCLUDES = 3130,    // X: not together with $PRODDEPEND
    TEXT_RULE_INCLUDES = 3131,    // I: only together with $PRODDEPEND
    TEXT_RULE_DEPENDS = 3132,     // D: needs one of several lines
    TEXT_RULE_QUESTION = 3133,    // follows every rule message
    TEXT_RULE_ENDED = 3134,       // T: the offer has ended
    TEXT_RULE_NOTICE = 3135,      // U: a notice whenever the line is ordered
    TEXT_RULE_NOTICEONCE = 3136,  // S: a notice at most once per check
};

// Order-table defaults for keys that are NULL; an empty value stays empty.
void SetOrderDefaults(STRINGARRAY &order);

// Whether "Expire" of the order table lies before today ("YYYY-MM-DD"). A missing or
// NULL "Expire" never expires, an empty one always does. Reads without creating the key.
BOOL PriceListExpiredOn(STRINGARRAY &order, const char *today);

// The comment as the document takes it: CRs removed, lines longer than ORDER_COMMENT_WIDTH
// cut into pieces of that width, empty lines dropped, every line ending in CR LF.
#define ORDER_COMMENT_WIDTH 50
STRING RewrapComment(const STRING &comment);

// An amount as a page shows it in the reader's language: every "." between two digits
// becomes separator ("45.00" is "45,00" in German); the document keeps its own form.
STRING AmountForDisplay(const STRING &amount, const char *separator);

// The order form's state for one run.
class ORDERDATA {
public:
    STRINGARRAY Order;
    STRINGARRAY Distributor;
    STRING SubTotalText;
    STRING ShippingText;
    STRING TotalText;
    STRING OrderText;
    BOOL PriceListExpired;
    BOOL OrderDelivered;

    ORDERDATA();
    ORDERDATA(const ORDERDATA &) = delete;
    ORDERDATA &operator=(const ORDERDATA &) = delete;

    // The start of a run: loads file into the order table (a failure is reported as "rc"
    // and the run goes on with what the table holds), applies the language variants of
    // suffix and the defaults, and sets PriceListExpired for today. FALSE when the file
    // could not be read.
    BOOL LoadOrder(const char *file, const char *suffix, const char *today);
    // The end of a run: the card number and expiry leave the table, the language
    // variants go back as the file had them (a name the run took from a variant gets its
    // own value again), the rest is saved through a temporary file. FALSE when the file
    // could not be written; the old file is then unchanged.
    BOOL SaveOrder(const char *file);

    // Makes the entry of "Distributor" with this display name (the first entry when it is
    // empty) the default distributor and loads its file (relative to the current
    // directory) into the distributor table; a missing file leaves the table as it was.
    void SelectDistributor(const char *displayname, const char *suffix);
    // The distributor entries as (file name, display name).
    int DistributorCount();
    STRING DistributorFile(int i);
    STRING DistributorName(int i);

    // Prod n and Price n become "*" where they are NULL (the product page does this).
    void PrepareProductLines();
    // Whether the distributor offers line n (its price is not "*").
    BOOL LineOffered(int n);
    // atoi of Amt n.
    int Quantity(int n);
    // Unit price of line n as written (the first "|" field of Price n).
    STRING UnitPriceText(int n);

    // SubTotalText, ShippingText and TotalText from the ordered lines.
    void ComputeTotals();
    // Checks the rules of every ordered line; each rule that fires is asked with its
    // message. 1 as soon as the customer answers Yes (correct the order), else 0.
    int CheckRules(const char *today, const ORDERTEXTS &texts, const ORDERASK &ask);

    // A value of the order or distributor table; NULL values read as "".
    const char *OrderValue(const char *key);
    const char *DistributorValue(const char *key);

private:
    // What the language variants changed in the order table when it was loaded: the
    // dotted keys with their values, and each key a variant replaced with its value
    // before (NULL: it was not there) and the value it got.
    STRINGARRAY FileVariants;
    STRINGARRAY FileBases;
    STRINGARRAY AppliedVariants;
};
