#include "setup/core/orderdata.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corvid/base/arvex.h"
#include "corvid/base/fields.h"
#include "setup/core/setupcfg.h"

namespace {

struct DEFAULT {
    const char *Key;
    const char *Value;
};

const DEFAULT ORDERDEFAULTS[] = {
    {"UserName", ""},
    {"UserAddress1", ""},
    {"UserAddress2", ""},
    {"UserCity", ""},
    {"UserCountry", ""},
    {"UserPhone", ""},
    {"UserFax", ""},
    {"UserEmail", ""},
    {"UserLicense", ""},
    {"UserPayMethod", "0"},
    {"UserPayCreditcard", "0000-0000-0000-0000"},
    {"UserPayExp", "00/00"},
    {"UserPayAccount", ""},
    {"UserPayBank", "000 000 00 - xxxxxxxxxxx"},
    {"Amt0", "0"},
    {"Amt1", "0"},
    {"Amt2", "0"},
    {"Amt3", "0"},
    {"Amt4", "0"},
    {"Amt5", "0"},
};

// The card data never reach the disk.
const char *const UNSAVED[] = {"UserPayCreditcard", "UserPayExp"};

const char *Text(const STRING *value)
{
    return value && value->Buffer ? value->Buffer : "";
}

// A value read without creating its key: rules name lines by number, and a number that is
// no product line must not leave keys behind in "order.cfg".
const char *Peek(STRINGARRAY &table, const char *key)
{
    int i = table.IndexOf(key);
    return i < 0 ? "" : Text(table.Values.Get(i));
}

BOOL IsStar(const STRING &value)
{
    return StrICmp(value.Buffer, "*", 1) == 0;
}

// The rule message with its two names put in; names that hold place-holders of their own
// stay as they are.
STRING RuleMessage(const STRING &text, const char *depend, const char *source)
{
    static const char DEPEND[] = "$PRODDEPEND";
    static const char SOURCE[] = "$PRODSOURCE";
    STRING out;
    out.Make(0, "");
    const char *p = Text(&text);
    while (*p) {
        if (strncmp(p, DEPEND, sizeof DEPEND - 1) == 0) {
            out.Append(depend);
            p += sizeof DEPEND - 1;
        } else if (strncmp(p, SOURCE, sizeof SOURCE - 1) == 0) {
            out.Append(source);
            p += sizeof SOURCE - 1;
        } else {
            out.Append(p, 1);
            p++;
        }
    }
    return out;
}

// A "T" clause's date: ten characters with "-" at 4 and 7.
BOOL IsRuleDate(const STRING &date)
{
    return date.StrLen == 10 && date.Buffer[4] == '-' && date.Buffer[7] == '-';
}

}  // namespace

STRING OrderLineKey(const char *name, int n)
{
    STRING key;
    key.Format("%s%d", name, n);
    return key;
}

void SetOrderDefaults(STRINGARRAY &order)
{
    for (const DEFAULT &d : ORDERDEFAULTS) {
        STRING *value = order.Get(d.Key);
        if (value->IsNull())
            *value = d.Value;
    }
    STRING *help = order.Get("AppHelp");
    if (help->Token(1, "|").IsNull())
        *help = "*|0";
}

BOOL PriceListExpiredOn(STRINGARRAY &order, const char *today)
{
    // Asking with Get would create the key, and the next save would write it empty,
    // which expires every later run.
    int i = order.IndexOf("Expire");
    if (i < 0 || !today)
        return FALSE;
    const STRING *expire = order.Values.Get(i);
    if (!expire || expire->IsNull())
        return FALSE;
    return StrICmp(expire->Buffer, today, 0) < 0 ? TRUE : FALSE;
}

STRING RewrapComment(const STRING &comment)
{
    STRING text(comment);
    text.NotNull();
    text.Replace("\r", "", 1);
    STRING out;
    out.Make(0, "");
    for (int i = 0;; i++) {
        STRING line = text.Line(i);
        if (line.IsNull())
            break;
        while (line.StrLen > ORDER_COMMENT_WIDTH) {
            out.Append(line.Buffer, ORDER_COMMENT_WIDTH).Append("\r\n", 2);
            line.CutLeft(ORDER_COMMENT_WIDTH);
        }
        if (line.StrLen > 0)
            out.Append(line).Append("\r\n", 2);
    }
    return out;
}

ORDERDATA::ORDERDATA() : PriceListExpired(FALSE), OrderDelivered(FALSE) {}

BOOL ORDERDATA::LoadOrder(const char *file, const char *suffix, const char *today)
{
    BOOL rc = this->Order.LoadFile(file);
    AssertCondition(rc ? 1 : 0, "rc", __FILE__, __LINE__, file, 0);
    size_t sl = suffix ? strlen(suffix) : 0;
    for (int i = 0; i < this->Order.Keys.Count(); i++) {
        const STRING *key = this->Order.Keys.Get(i);
        if (!key || key->IsNull() || key->Pos(".") < 0)
            continue;
        const STRING *value = this->Order.Values.Get(i);
        *this->FileVariants.Get(key->Buffer) = value ? *value : STRING("");
        if (sl > 0 && (size_t)key->StrLen > sl && StrICmp(key->Buffer + key->StrLen - sl, suffix, 1) == 0) {
            STRING base = key->Left(key->StrLen - (int)sl);
            int at = this->Order.IndexOf(base.Buffer);
            *this->FileBases.Get(base.Buffer) = at < 0 ? STRING() : *this->Order.Values.Get(at);
        }
    }
    SETUPCFG::ApplyLanguageVariants(this->Order, suffix);
    for (int i = 0; i < this->FileBases.Keys.Count(); i++) {
        const char *base = this->FileBases.Keys.Get(i)->Buffer;
        *this->AppliedVariants.Get(base) = *this->Order.Get(base);
    }
    SetOrderDefaults(this->Order);
    this->PriceListExpired = PriceListExpiredOn(this->Order, today);
    return rc;
}

BOOL ORDERDATA::SaveOrder(const char *file)
{
    // A hand-edited file may hold a key twice; DeleteKey takes one at a time.
    for (const char *key : UNSAVED)
        while (this->Order.DeleteKey(key)) {
        }
    // A run in one language must not cost the others their names: the file keeps what
    // its maker wrote, and only what the customer changed is the run's.
    for (int i = 0; i < this->FileBases.Keys.Count(); i++) {
        const char *base = this->FileBases.Keys.Get(i)->Buffer;
        int at = this->Order.IndexOf(base);
        if (at < 0 || strcmp(Text(this->Order.Values.Get(at)), Text(this->AppliedVariants.Get(base))) != 0)
            continue;
        const STRING *before = this->FileBases.Values.Get(i);
        if (!before || before->IsNull())
            this->Order.DeleteKey(base);
        else
            *this->Order.Get(base) = *before;
    }
    for (int i = 0; i < this->FileVariants.Keys.Count(); i++)
        *this->Order.Get(this->FileVariants.Keys.Get(i)->Buffer) = *this->FileVariants.Values.Get(i);
    return this->Order.SaveFile(file);
}

int ORDERDATA::DistributorCount()
{
    FIELDS list(*this->Order.Get("Distributor"));
    STRING field;
    int n = 0;
    while (list.Next(field))
        n++;
    return n;
}

STRING ORDERDATA::DistributorFile(int i)
{
    return this->Order.Get("Distributor")->Token(i, "|").Token(0, ";");
}

STRING ORDERDATA::DistributorName(int i)
{
    return this->Order.Get("Distributor")->Token(i, "|").Token(1, ";");
}

void ORDERDATA::SelectDistributor(const char *displayname, const char *suffix)
{
    STRING list = *this->Order.Get("Distributor");
    STRING *chosen = this->Order.Get("DefaultDistributor");
    if (displayname && *displayname) {
        STRING tok;
        FIELDS entries(list);
        for (STRING entry; entries.Next(entry);) {
            if (StrICmp(entry.Token(1, ";").Buffer, displayname, 1) == 0) {
                tok = entry;
                break;
            }
        }
        AssertCondition(tok.IsNull() ? 0 : 1, "tok.NotNull()", __FILE__, __LINE__, displayname, 0);
        if (!tok.IsNull())
            *chosen = tok.Token(0, ";");
    } else {
        *chosen = list.Token(0, "|").Token(0, ";");
    }

    const char *file = chosen->Buffer;
    BOOL ok = file && *file ? this->Distributor.LoadFile(file) : FALSE;
    AssertCondition(ok ? 1 : 0, "ok", __FILE__, __LINE__, file ? file : "", 0);
    SETUPCFG::ApplyLanguageVariants(this->Distributor, suffix);
    for (int n = 0; n < ORDER_LINES; n++) {
        for (const char *name : {"Rule", "ArtNo"}) {
            STRING *value = this->Distributor.Get(OrderLineKey(name, n).Buffer);
            if (value->IsNull())
                *value = "*";
        }
    }
}

void ORDERDATA::PrepareProductLines()
{
    for (int n = 0; n < ORDER_LINES; n++) {
        for (const char *name : {"Prod", "Price"}) {
            STRING *value = this->Distributor.Get(OrderLineKey(name, n).Buffer);
            if (value->IsNull())
                *value = "*";
        }
    }
}

BOOL ORDERDATA::LineOffered(int n)
{
    return IsStar(*this->Distributor.Get(OrderLineKey("Price", n).Buffer)) ? FALSE : TRUE;
}

int ORDERDATA::Quantity(int n)
{
    return atoi(Text(this->Order.Get(OrderLineKey("Amt", n).Buffer)));
}

STRING ORDERDATA::UnitPriceText(int n)
{
    return this->Distributor.Get(OrderLineKey("Price", n).Buffer)->Token(0, "|", TOKEN_NOTNULL);
}

void ORDERDATA::ComputeTotals()
{
    double subtotal = 0.0;
    double shipping = 0.0;
    for (int n = 0; n < ORDER_LINES; n++) {
        int quantity = Quantity(n);
        if (!LineOffered(n) || quantity == 0)
            continue;
        STRING price = *this->Distributor.Get(OrderLineKey("Price", n).Buffer);
        subtotal += atof(price.Token(0, "|", TOKEN_NOTNULL).Buffer) * quantity;
        // The shipping charge of the order is the largest of its lines', not their sum.
        int charge = atoi(price.Token(1, "|", TOKEN_NOTNULL).Buffer);
        if (shipping < charge)
            shipping = charge;
    }
    this->SubTotalText.Format("%6.2lf", subtotal);
    this->ShippingText.Format("%6.2lf", shipping);
    this->TotalText.Format("%6.2lf", subtotal + shipping);
}

int ORDERDATA::CheckRules(const char *today, const ORDERTEXTS &texts, const ORDERASK &ask)
{
    BOOL noticeShown = FALSE;
    for (int n = 0; n < ORDER_LINES; n++) {
        if (Quantity(n) == 0)
            continue;
        STRING rules = *this->Distributor.Get(OrderLineKey("Rule", n).Buffer);
        const char *product = Text(this->Distributor.Get(OrderLineKey("Prod", n).Buffer));
        // An empty clause (a trailing or doubled "|") is no rule.
        for (STRING clause : ListFields(rules)) {
            STRING depend("");
            STRING source("");
            int message = 0;
            switch (clause.Buffer[0]) {
            case 'D': {
                clause.Strip('L', "D");
                BOOL any = FALSE;
                BOOL ordered = FALSE;
                for (int f = 0;; f++) {
                    STRING field = clause.Token(f, ";");
                    if (field.IsNull())
                        break;
                    any = TRUE;
                    int m = atoi(field.Buffer);
                    depend = Peek(this->Distributor, OrderLineKey("Prod", m).Buffer);
                    source = product;
                    if (atoi(Peek(this->Order, OrderLineKey("Amt", m).Buffer)) > 0) {
                        ordered = TRUE;
                        break;
                    }
                }
                if (any && !ordered)
                    message = TEXT_RULE_DEPENDS;
                break;
            }
            case 'I':
            case 'X': {
                int m = atoi(clause.Buffer + 1);
                depend = Peek(this->Distributor, OrderLineKey("Prod", m).Buffer);
                source = product;
                int amount = atoi(Peek(this->Order, OrderLineKey("Amt", m).Buffer));
                if (clause.Buffer[0] == 'I' ? amount == 0 : amount >= 1)
                    message = clause.Buffer[0] == 'I' ? TEXT_RULE_INCLUDES : TEXT_RULE_EXCLUDES;
                break;
            }
            case 'S':
                if (noticeShown)
                    break;
                source = product;
                noticeShown = TRUE;
                message = TEXT_RULE_NOTICEONCE;
                break;
            case 'T': {
                STRING date = clause.Mid(1);
                // From the day after the date on; a date of another form never fires.
                if (IsRuleDate(date) && today && strcmp(today, date.Buffer) > 0) {
                    source = product;
                    message = TEXT_RULE_ENDED;
                }
                break;
            }
            case 'U':
                source = product;
                message = TEXT_RULE_NOTICE;
                break;
            case '*':
                break;
            default:
                AssertCondition(0, "FALSE", __FILE__, __LINE__, clause.Buffer, 0);
                break;
            }
            if (message == 0)
                continue;
            STRING text = texts(message);
            text.Append(texts(TEXT_RULE_QUESTION));
            if (ask(RuleMessage(text, depend.Buffer, source.Buffer)) == 1)
                return 1;
        }
    }
    return 0;
}

const char *ORDERDATA::OrderValue(const char *key)
{
    return Text(this->Order.Get(key));
}

const char *ORDERDATA::DistributorValue(const char *key)
{
    return Text(this->Distributor.Get(key));
}
