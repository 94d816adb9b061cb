// Arbitrary bytes as an order file and a distributor file (split at the first NUL): the
// amounts, the product rules and the order document never fail hard.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corvid/base/arvex.h"
#include "corvid/base/dynarray.h"
#include "setup/core/orderdata.h"
#include "setup/core/orderdoc.h"
#include "setup/core/setupcfg.h"

namespace {

void Quiet(const char *, const char *, int, const char *) {}

void Check(bool ok, const char *what)
{
    if (!ok) {
        fprintf(stderr, "order_fuzz: %s\n", what);
        abort();
    }
}

STRING Text(int number)
{
    switch (number) {
    case 3190:
        return STRING("Subtotal|Shipping|Total");
    case 3195:
        return STRING("Visa|Mastercard|Transfer|Cheque|Debit|Cash");
    case 3196:
        return STRING("Distributor|Customer|Order|Payment|Comment");
    case 3133:
        return STRING("?");
    default:
        return STRING("$PRODSOURCE/$PRODDEPEND");
    }
}

// Clauses in all Rule lines: no check can ask more often.
int Clauses(ORDERDATA &data)
{
    int n = 0;
    for (int line = 0; line < ORDER_LINES; line++) {
        STRING rules = *data.Distributor.Get(OrderLineKey("Rule", line).Buffer);
        for (int k = 0; !rules.Token(k, "|").IsNull(); k++)
            n++;
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetAssertHook(&Quiet);
    const uint8_t *nul = static_cast<const uint8_t *>(memchr(data, 0, size));
    size_t split = nul ? static_cast<size_t>(nul - data) : size;
    STRING order, distributor;
    order.Make(static_cast<int>(split), data);
    if (nul)
        distributor.Make(static_cast<int>(size - split - 1), nul + 1);

    ORDERDATA form;
    STRINGARRAY loadedorder(TextFromDisk(order));
    form.Order.Keys.CopyFrom(loadedorder.Keys);
    form.Order.Values.CopyFrom(loadedorder.Values);
    STRINGARRAY loadeddist(TextFromDisk(distributor));
    form.Distributor.Keys.CopyFrom(loadeddist.Keys);
    form.Distributor.Values.CopyFrom(loadeddist.Values);
    SETUPCFG::ApplyLanguageVariants(form.Order, ".eng");
    SETUPCFG::ApplyLanguageVariants(form.Distributor, ".eng");
    SetOrderDefaults(form.Order);
    form.PriceListExpired = PriceListExpiredOn(form.Order, "2026-12-21");
    form.PrepareProductLines();

    form.ComputeTotals();
    for (const STRING *amount : {&form.SubTotalText, &form.ShippingText, &form.TotalText})
        Check(amount->StrLen >= 6 && amount->Find("."), "an amount is not a number with decimals");

    int limit = Clauses(form);
    int asked = 0;
    int rc = form.CheckRules("2026-12-21", Text, [&](const STRING &q) {
        asked++;
        Check(!q.IsNull(), "a NULL question");
        return 0;
    });
    Check(rc == 0, "No to every question still kept the customer on the page");
    Check(asked <= limit, "more questions than clauses");
    rc = form.CheckRules("2026-12-21", Text, [](const STRING &) { return 1; });
    Check(rc == (asked > 0 ? 1 : 0), "Yes did not keep the customer on the page");

    for (int i = 0; i < ORDER_HEADINGS; i++)
        Check(OrderHeading(form, Text, i).StrLen <= ORDER_HEADING_WIDTH, "a heading is too long");
    STRING doc = BuildOrderText(form, Text, "2026-12-21", "21.12.2026");
    Check(doc.StrLen > 0, "an empty document");
    const STRING *comment = form.Order.Get("UserComment");
    bool page = !comment->IsNull() && comment->StrLen > 1;
    bool debit = atoi(form.OrderValue("UserPayMethod")) == 4;
    if (debit || page)
        Check(memchr(doc.Buffer, '\f', static_cast<size_t>(doc.StrLen)) != nullptr, "a new page without a form feed");
    return 0;
}
