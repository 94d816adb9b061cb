#include "setup/core/orderdoc.h"

#include <cstdlib>
#include <cstring>

namespace {

const char CRLF[] = "\r\n";
const char BLANKLINE[] = " \r\n";

const char *Text(const STRING &s)
{
    return s.Buffer ? s.Buffer : "";
}

STRING Field(const ORDERTEXTS &texts, int number, int field)
{
    if (field < 0)
        return STRING("");
    return texts(number).Token(field, "|", TOKEN_NOTNULL);
}

// Bare LFs become CR LF, so every line of the document ends the same way.
STRING WithCrLf(const char *text)
{
    STRING out;
    out.Make(0, "");
    for (const char *p = text; *p; p++) {
        if (*p == '\n' && (p == text || p[-1] != '\r'))
            out.Append("\r", 1);
        out.Append(p, 1);
    }
    return out;
}

void AppendSectionBreak(STRING &doc, const STRING &heading)
{
    for (int i = 0; i < 3; i++)
        doc.Append(BLANKLINE);
    doc.Append(heading);
    doc.Append(CRLF);
    doc.Append(BLANKLINE);
}

// "  " and the value of key, then CR LF.
void AppendOrderLine(STRING &doc, ORDERDATA &data, const char *key)
{
    doc.Append("  ");
    doc.Append(data.OrderValue(key));
    doc.Append(CRLF);
}

// The mandate's lines; "$NAME" lines and parts are filled in by DirectDebitMandate.
const char *const MANDATE[] = {
    "\f ",
    " ",
    " ",
    "     E I N Z U G S E R M A E C H T I G U N G",
    " ",
    " ",
    "Von:",
    "$USER",
    " ",
    " ",
    " ",
    "An:",
    "$DISTRIBUTOR",
    " ",
    " ",
    " ",
    "Hiermit ermaechtige ich Sie widerruflich und einmalig,",
    "den von mir fuer das Programm zu entrichtenden Betrag",
    "von $TOTAL bei Faelligkeit (d.h. ab dem Tag des ",
    "Postversands der Registrierung/des Programms) zu Lasten",
    "des unten angegebenen Girokontos per Lastschrift",
    "einzuziehen. ",
    " ",
    " ",
    " ",
    "Konto: $ACCOUNT",
    "Bank:  $BANK",
    " ",
    " ",
    "Wenn das Konto die erforderliche Deckung nicht aufweist,",
    "besteht seitens der kontofuehrenden Bank keine",
    "Verpflichtung zur Einloesung.",
    " ",
    "Teileinloesungen werden nicht vorgenommen.",
    " ",
    " ",
    "$DATE",
    "_________________________________________________",
    "(Ort, Unterschrift des Kontoinhabers)",
};

struct FILLIN {
    const char *Name;
    STRING Value;
};

// Puts the values in place of the names in one pass, so a value that holds a name
// (a customer called "$BANK") is written as it stands.
STRING FillIn(const char *text, const FILLIN *fill, int count)
{
    STRING out;
    out.Make(0, "");
    const char *p = text;
    while (*p) {
        int i = 0;
        while (i < count && strncmp(p, fill[i].Name, strlen(fill[i].Name)) != 0)
            i++;
        if (i < count) {
            out.Append(fill[i].Value);
            p += strlen(fill[i].Name);
        } else {
            out.Append(p, 1);
            p++;
        }
    }
    return out;
}

}  // namespace

STRING OrderHeading(ORDERDATA &data, const ORDERTEXTS &texts, int section)
{
    STRING title = Field(texts, TEXT_ORDER_SECTIONS, section);
    const char *name = data.OrderValue("AppName");
    const char *version = data.OrderValue("AppVersion");
    STRING h("--- ");
    h.Append(title);
    switch (section) {
    case 0:
    case 1:
        h.Append(" --------------------------------------");
        break;
    case 2:
        h.Append(" [").Append(name).Append(" ").Append(version).Append("] ------------------------");
        break;
    case 3:
        h.Append(" ---------------------------------------");
        break;
    default:
        h.Append(" ").Append(name).Append(" ").Append(version).Append("  ------------------------");
        break;
    }
    if (h.StrLen > ORDER_HEADING_WIDTH)
        h.Truncate(ORDER_HEADING_WIDTH);
    return h;
}

STRING OrderProductBlock(ORDERDATA &data, const ORDERTEXTS &texts, STRING *articles)
{
    STRING block;
    block.Make(0, "");
    STRING list;
    list.Make(0, "");
    for (int n = 0; n < ORDER_LINES; n++) {
        int quantity = data.Quantity(n);
        if (!data.LineOffered(n) || quantity == 0)
            continue;
        STRING unit = data.UnitPriceText(n);
        STRING count;
        count.Format("%dx", quantity);
        STRING line;
        line.Format("%-4s%-30.29s %6.2lf\r\n", count.Buffer, data.DistributorValue(OrderLineKey("Prod", n).Buffer),
                    atof(unit.Buffer) * quantity);
        block.Append("  ").Append(line);
        const char *artno = data.DistributorValue(OrderLineKey("ArtNo", n).Buffer);
        if (StrICmp(artno, "*", 1) != 0)
            list.Append(artno).Append("x").Append(count).Append(unit).Append(", ");
    }
    const char *currency = data.DistributorValue("Currency");
    STRING subtotal(currency);
    subtotal.Append(" ").Append(data.SubTotalText);
    STRING total(currency);
    total.Append(" ").Append(data.TotalText);
    STRING line;
    line.Format("%-28s %12s\r\n", "", "----------");
    block.Append("  ").Append(line);
    line.Format("    %-20s %16s\r\n", Field(texts, TEXT_ORDER_AMOUNTS, 0).Buffer, subtotal.Buffer);
    block.Append("  ").Append(line);
    line.Format("    %-30s %6s\r\n", Field(texts, TEXT_ORDER_AMOUNTS, 1).Buffer, Text(data.ShippingText));
    block.Append("  ").Append(line);
    line.Format("%-28s %12s\r\n", "", "==========");
    block.Append("  ").Append(line);
    line.Format("    %-20s %16s\r\n", Field(texts, TEXT_ORDER_AMOUNTS, 2).Buffer, total.Buffer);
    block.Append("  ").Append(line);
    list.Strip('R', ", ");
    if (articles)
        *articles = list;
    return block;
}

STRING DirectDebitMandate(ORDERDATA &data, const char *isodate)
{
    STRING user;
    user.Make(0, "");
    for (const char *key : {"UserName", "UserAddress1", "UserAddress2", "UserCity", "UserCountry"})
        user.Append(data.OrderValue(key)).Append(CRLF);
    STRING total(Text(data.TotalText));
    total.Append(" ").Append(data.DistributorValue("Currency"));
    const FILLIN fill[] = {
        {"$USER", user},
        {"$DISTRIBUTOR", WithCrLf(data.DistributorValue("Distributor"))},
        {"$ACCOUNT", STRING(data.OrderValue("UserPayAccount"))},
        {"$BANK", STRING(data.OrderValue("UserPayBank"))},
        {"$DATE", STRING(isodate ? isodate : "")},
        {"$TOTAL", total},
    };
    STRING mandate;
    mandate.Make(0, "");
    for (const char *line : MANDATE)
        mandate.Append(FillIn(line, fill, static_cast<int>(sizeof fill / sizeof fill[0]))).Append(CRLF);
    return mandate;
}

STRING BuildOrderText(ORDERDATA &data, const ORDERTEXTS &texts, const char *isodate, const char *shortdate)
{
    STRING doc;
    doc.Make(0, "");
    doc.Append(OrderHeading(data, texts, 0)).Append(CRLF);
    doc.Append("  \r\n");

    STRING address = *data.Distributor.Get("Distributor");
    for (int i = 0;; i++) {
        STRING line = address.Line(i);
        if (line.IsNull())
            break;
        if (line.StrLen == 0 || line.Buffer[line.StrLen - 1] != '\r')
            line.Append("\r", 1);
        doc.Append("  ").Append(line).Append("\n", 1);
    }

    AppendSectionBreak(doc, OrderHeading(data, texts, 1));
    for (const char *key : {"UserName", "UserAddress1", "UserAddress2", "UserCity", "UserCountry"})
        AppendOrderLine(doc, data, key);
    doc.Append(BLANKLINE);
    for (const char *key : {"UserPhone", "UserFax", "UserEmail"})
        AppendOrderLine(doc, data, key);

    AppendSectionBreak(doc, OrderHeading(data, texts, 2));
    STRING articles;
    doc.Append(OrderProductBlock(data, texts, &articles));
    doc.Append("  \r\n");
    doc.Append("       (").Append(texts(TEXT_ORDER_PRICENOTE)).Append(" ");
    doc.Append(data.DistributorValue("Currency")).Append(")\r\n");
    doc.Append("  \r\n");
    if (articles.StrLen > 0)
        doc.Append("  => ").Append(articles).Append(CRLF);
    const char *reference = data.OrderValue("UserLicense");
    if (*reference)
        doc.Append("  => Ref: ").Append(reference).Append(CRLF);

    AppendSectionBreak(doc, OrderHeading(data, texts, 3));
    int method = atoi(data.OrderValue("UserPayMethod"));
    doc.Append("  ").Append(Field(texts, TEXT_ORDER_PAYMENTS, method));
    switch (method) {
    case 0:
    case 1:
        doc.Append(": ").Append(data.OrderValue("UserPayCreditcard")).Append("   ");
        doc.Append(data.OrderValue("UserPayExp")).Append(CRLF);
        break;
    case 2:
        doc.Append(CRLF).Append("  ").Append(data.DistributorValue("DistributorBank")).Append(CRLF);
        break;
    case 3:
        doc.Append(CRLF);
        break;
    case 4:
        doc.Append(CRLF).Append("  ").Append(data.OrderValue("UserPayAccount")).Append(" - ");
        doc.Append(data.OrderValue("UserPayBank"));
        doc.Append(DirectDebitMandate(data, isodate));
        break;
    default:
        break;
    }
    if (method != 4) {
        for (int i = 0; i < 4; i++)
            doc.Append(BLANKLINE);
        doc.Append("  ----------------------------------------\r\n");
        doc.Append("  ").Append(shortdate ? shortdate : "").Append(" (Unterschrift/Signature)\r\n");
    }

    const STRING *comment = data.Order.Get("UserComment");
    if (!comment->IsNull() && comment->StrLen > 1) {
        STRING block(CRLF);
        block.Append(OrderHeading(data, texts, 4)).Append(CRLF);
        block.Append(BLANKLINE).Append(*comment).Append(CRLF).Append(CRLF);
        block.Append(data.OrderValue("UserName")).Append(CRLF);
        block.Append(data.OrderValue("UserEmail")).Append(CRLF);
        doc.Append("\f", 1).Append(BLANKLINE).Append(BLANKLINE).Append(block);
    }
    return doc;
}
