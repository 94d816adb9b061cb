// The order document, byte for byte: headings, sections, the product block and its
// columns, each payment method, the direct-debit mandate and the comment page.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "frame_testutil.h"
#include "order_testutil.h"
#include "setup/core/orderdoc.h"

using namespace ordertest;

namespace {

const ORDERTEXTS DOCTEXTS = Texts({
    {3190, "Subtotal|Shipping|Total"},
    {3195, "Visa|Mastercard|Bank transfer|Cheque|Direct debit|Cash on delivery"},
    {3196, "Distributor|Customer|Order|Payment|Comment"},
    {3197, "All prices incl. VAT in"},
});

// An order of two lines from a distributor with bank details; amounts worked out.
void Fixture(ORDERDATA &data)
{
    Fill(data.Order, {"AppName=Editor", "AppVersion=2.1", "UserName=Anna Kovacs", "UserAddress1=Fo utca 1",
                      "UserAddress2=", "UserCity=1011 Budapest", "UserCountry=Hungary", "UserPhone=+36 1 555 0100",
                      "UserFax=", "UserEmail=anna@example.com", "UserLicense=L-42", "UserPayMethod=0",
                      "UserPayCreditcard=4111-1111-1111-1111", "UserPayExp=12/29", "UserPayAccount=1234567",
                      "UserPayBank=117 730 16 - OTP Bank", "Amt0=2", "Amt1=1", "Amt2=4", "Amt3=0"});
    Fill(data.Distributor,
         {"Distributor=Northwind Software Ltd.\n12 Harbour Road\nBristol", "Currency=EUR",
          "DistributorBank=Harbour Bank, IBAN GB29", "Prod0=Editor Pro", "Price0=49.00|5", "ArtNo0=NW-100",
          "Prod1=Editor Manual", "Price1=10.00|8", "ArtNo1=*", "Prod2=Not offered", "Price2=*", "ArtNo2=NW-999",
          "Prod3=Not ordered", "Price3=5|1", "ArtNo3=NW-300", "Prod4=*", "Price4=*", "Prod5=*", "Price5=*"});
    data.ComputeTotals();
}

const char DOCHEAD[] =
    "--- Distributor -----------------------------\r\n"
    "  \r\n"
    "  Northwind Software Ltd.\r\n"
    "  12 Harbour Road\r\n"
    "  Bristol\r\n"
    " \r\n"
    " \r\n"
    " \r\n"
    "--- Customer --------------------------------\r\n"
    " \r\n"
    "  Anna Kovacs\r\n"
    "  Fo utca 1\r\n"
    "  \r\n"
    "  1011 Budapest\r\n"
    "  Hungary\r\n"
    " \r\n"
    "  +36 1 555 0100\r\n"
    "  \r\n"
    "  anna@example.com\r\n"
    " \r\n"
    " \r\n"
    " \r\n"
    "--- Order [Editor 2.1] ----------------------\r\n"
    " \r\n"
    "  2x  Editor Pro                      98.00\r\n"
    "  1x  Editor Manual                   10.00\r\n"
    "                                 ----------\r\n"
    "      Subtotal                   EUR 108.00\r\n"
    "      Shipping                         8.00\r\n"
    "                                 ==========\r\n"
    "      Total                      EUR 116.00\r\n"
    "  \r\n"
    "       (All prices incl. VAT in EUR)\r\n"
    "  \r\n"
    "  => NW-100x2x49.00\r\n"
    "  => Ref: L-42\r\n"
    " \r\n"
    " \r\n"
    " \r\n"
    "--- Payment ---------------------------------\r\n"
    " \r\n";

const char SIGNATURE[] =
    " \r\n"
    " \r\n"
    " \r\n"
    " \r\n"
    "  ----------------------------------------\r\n"
    "  21.12.2026 (Unterschrift/Signature)\r\n";

const char MANDATE[] =
    "\f \r\n"
    " \r\n"
    " \r\n"
    "     E I N Z U G S E R M A E C H T I G U N G\r\n"
    " \r\n"
    " \r\n"
    "Von:\r\n"
    "Anna Kovacs\r\n"
    "Fo utca 1\r\n"
    "\r\n"
    "1011 Budapest\r\n"
    "Hungary\r\n"
    "\r\n"
    " \r\n"
    " \r\n"
    " \r\n"
    "An:\r\n"
    "Northwind Software Ltd.\r\n"
    "12 Harbour Road\r\n"
    "Bristol\r\n"
    " \r\n"
    " \r\n"
    " \r\n"
    "Hiermit ermaechtige ich Sie widerruflich und einmalig,\r\n"
    "den von mir fuer das Programm zu entrichtenden Betrag\r\n"
    "von 116.00 EUR bei Faelligkeit (d.h. ab dem Tag des \r\n"
    "Postversands der Registrierung/des Programms) zu Lasten\r\n"
    "des unten angegebenen Girokontos per Lastschrift\r\n"
    "einzuziehen. \r\n"
    " \r\n"
    " \r\n"
    " \r\n"
    "Konto: 1234567\r\n"
    "Bank:  117 730 16 - OTP Bank\r\n"
    " \r\n"
    " \r\n"
    "Wenn das Konto die erforderliche Deckung nicht aufweist,\r\n"
    "besteht seitens der kontofuehrenden Bank keine\r\n"
    "Verpflichtung zur Einloesung.\r\n"
    " \r\n"
    "Teileinloesungen werden nicht vorgenommen.\r\n"
    " \r\n"
    " \r\n"
    "2026-12-21\r\n"
    "_________________________________________________\r\n"
    "(Ort, Unterschrift des Kontoinhabers)\r\n";

std::string Build(ORDERDATA &data)
{
    return S(BuildOrderText(data, DOCTEXTS, "2026-12-21", "21.12.2026"));
}

// Every LF of the text comes right after a CR.
bool CrLfOnly(const std::string &text)
{
    for (size_t i = 0; i < text.size(); i++)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            return false;
    return true;
}

// The numbered texts of one language table of the order form (UTF-8, "KEY TEXT" lines).
std::map<int, std::string> LanguageTable(const std::string &language)
{
    std::map<int, std::string> table;
    std::ifstream in(std::string(ORDER_TEXTS) + "/" + language + ".txt", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t blank = line.find(' ');
        if (line.empty() || line[0] == '#' || blank == std::string::npos)
            continue;
        std::string text = line.substr(blank + 1);
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            text = text.substr(1, text.size() - 2);
        std::string plain;
        for (size_t i = 0; i < text.size(); i++) {
            if (text[i] == '\\' && i + 1 < text.size()) {
                char c = text[++i];
                plain += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
            } else {
                plain += text[i];
            }
        }
        table[atoi(line.c_str())] = plain;
    }
    return table;
}

// Characters of a UTF-8 text, as the code page of the language library counts them.
size_t Characters(const std::string &text)
{
    size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xc0) != 0x80;
    return n;
}

}  // namespace

TEST(OrderDocument, LanguageTablesFitTheLayout)
{
    for (const char *language : {"english", "german", "french", "hungarian"}) {
        SCOPED_TRACE(language);
        std::map<int, std::string> table = LanguageTable(language);
        ASSERT_FALSE(table.empty());
        const ORDERTEXTS texts = Texts(table);
        // The amount labels fit their columns, so the amounts stay under the dashes.
        const size_t widths[] = {20, 30, 20};
        for (int i = 0; i < 3; i++)
            EXPECT_LE(Characters(S(texts(3190).Token(i, "|"))), widths[i]) << i;
        EXPECT_TRUE(texts(3195).Token(5, "|").StrLen > 0 && texts(3195).Token(6, "|").IsNull());
        EXPECT_TRUE(texts(3196).Token(4, "|").StrLen > 0 && texts(3196).Token(5, "|").IsNull());
        EXPECT_GT(texts(3197).StrLen, 0);

        // Every rule message names its products and ends in the question.
        ORDERDATA data;
        Fill(data.Distributor, {"Prod0=Editor", "Prod1=Manual", "Rule0=I1|X1|D1|S|T2000-01-01|U"});
        Fill(data.Order, {"Amt0=1", "Amt1=0"});
        ASKED asked;
        EXPECT_EQ(data.CheckRules("2026-12-21", texts, asked.Ask()), 0);
        ASSERT_EQ(asked.Questions.size(), 5u);
        for (const std::string &q : asked.Questions) {
            EXPECT_EQ(q.find('$'), std::string::npos) << q;
            EXPECT_NE(q.find("Editor"), std::string::npos) << q;
            EXPECT_EQ(q.substr(q.size() - table[3133].size()), table[3133]) << q;
        }
        EXPECT_NE(asked.Questions[0].find("Manual"), std::string::npos);
    }
}

TEST(OrderDocument, EachPaymentMethod)
{
    const struct {
        const char *method;
        std::string tail;
    } cases[] = {
        {"0", "  Visa: 4111-1111-1111-1111   12/29\r\n" + std::string(SIGNATURE)},
        {"1", "  Mastercard: 4111-1111-1111-1111   12/29\r\n" + std::string(SIGNATURE)},
        {"2", "  Bank transfer\r\n  Harbour Bank, IBAN GB29\r\n" + std::string(SIGNATURE)},
        {"3", "  Cheque\r\n" + std::string(SIGNATURE)},
        {"4", "  Direct debit\r\n  1234567 - 117 730 16 - OTP Bank" + std::string(MANDATE)},
        // The label gets no line end of its own: the signature's first blank line ends it.
        {"5", "  Cash on delivery" + std::string(SIGNATURE)},
        {"9", "  " + std::string(SIGNATURE)},
        {"x", "  Visa: 4111-1111-1111-1111   12/29\r\n" + std::string(SIGNATURE)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.method);
        ORDERDATA data;
        Fixture(data);
        *data.Order.Get("UserPayMethod") = c.method;
        std::string doc = Build(data);
        EXPECT_EQ(doc, DOCHEAD + c.tail);
        EXPECT_TRUE(CrLfOnly(doc));
        EXPECT_EQ(doc.find('\f') != std::string::npos, std::string(c.method) == "4");
    }
}

TEST(OrderDocument, CommentPage)
{
    const std::string page = std::string("\f \r\n \r\n") + "\r\n--- Comment Editor 2.1  ---------------------\r\n \r\n";
    const std::string signoff = "\r\n\r\nAnna Kovacs\r\nanna@example.com\r\n";
    const struct {
        const char *what;
        const char *line;
        std::string tail;
    } cases[] = {
        {"none", "UserComment", ""},
        {"empty", "UserComment=", ""},
        {"one character, not rewrapped", "UserComment=x", ""},
        {"one character, rewrapped", "UserComment=x\r\n", page + "x\r\n" + signoff},
        {"two lines", "UserComment=Please send an invoice.\r\nThank you.\r\n",
         page + "Please send an invoice.\r\nThank you.\r\n" + signoff},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ORDERDATA data;
        Fixture(data);
        Fill(data.Order, {c.line});
        EXPECT_EQ(Build(data), DOCHEAD + std::string("  Visa: 4111-1111-1111-1111   12/29\r\n") + SIGNATURE + c.tail);
    }
}

TEST(OrderDocument, HeadingsAreCutTo45)
{
    const struct {
        const char *sections;
        const char *name, *version;
        std::vector<std::string> headings;
    } cases[] = {
        {"Distribute|Customer|Order|Payment|Comment", "Editor", "2.1",
         {"--- Distribute " + std::string(30, '-'), "--- Customer " + std::string(32, '-'),
          "--- Order [Editor 2.1] " + std::string(22, '-'), "--- Payment " + std::string(33, '-'),
          "--- Comment Editor 2.1  " + std::string(21, '-')}},
        {"A|B|C|D|E", "X", "1",
         {"--- A " + std::string(38, '-'), "--- B " + std::string(38, '-'), "--- C [X 1] " + std::string(24, '-'),
          "--- D " + std::string(39, '-'), "--- E X 1  " + std::string(24, '-')}},
        {"A very long section title that runs past the edge|||", "Editor", "2.1",
         {"--- A very long section title that runs past ", "---  " + std::string(38, '-'),
          "---  [Editor 2.1] " + std::string(24, '-'), "---  " + std::string(39, '-'),
          "---  Editor 2.1  " + std::string(24, '-')}},
        {"Vertrieb|Kunde|Bestellung|Zahlung|Kommentar", "Editor Professional Edition", "12.0.1",
         {"--- Vertrieb " + std::string(32, '-'), "--- Kunde " + std::string(35, '-'),
          "--- Bestellung [Editor Professional Edition 1", "--- Zahlung " + std::string(33, '-'),
          "--- Kommentar Editor Professional Edition 12."}},
    };
    for (const auto &c : cases) {
        ORDERDATA data;
        Fill(data.Order, {std::string("AppName=") + c.name, std::string("AppVersion=") + c.version});
        const ORDERTEXTS texts = Texts({{3196, c.sections}});
        for (int i = 0; i < ORDER_HEADINGS; i++) {
            std::string h = S(OrderHeading(data, texts, i));
            EXPECT_EQ(h, c.headings[i]) << c.sections << " " << i;
            EXPECT_LE(h.size(), 45u);
        }
    }
}

TEST(OrderDocument, ProductBlockColumns)
{
    ORDERDATA data;
    Fill(data.Order, {"Amt0=2", "Amt1=9", "Amt2=1", "Amt3=3", "Amt4=0", "Amt5=12"});
    Fill(data.Distributor, {"Currency=EUR", "Prod0=Editor Pro", "Price0=49.00|5", "ArtNo0=E-1",
                            "Prod1=A product name of exactly 35 chars.", "Price1=1.5|2", "ArtNo1=*",
                            "Prod2=Not offered", "Price2=*", "ArtNo2=E-2", "Prod3=Plug-in", "Price3=10|1",
                            "ArtNo3=E-3", "Prod4=Nothing ordered", "Price4=7", "ArtNo4=E-4", "Prod5=Box",
                            "Price5=0.99", "ArtNo5="});
    data.ComputeTotals();
    STRING articles;
    std::string block = S(OrderProductBlock(data, DOCTEXTS, &articles));
    EXPECT_EQ(block,
              "  2x  Editor Pro                      98.00\r\n"
              "  9x  A product name of exactly 35    13.50\r\n"
              "  3x  Plug-in                         30.00\r\n"
              "  12x Box                             11.88\r\n"
              "                                 ----------\r\n"
              "      Subtotal                   EUR 153.38\r\n"
              "      Shipping                         5.00\r\n"
              "                                 ==========\r\n"
              "      Total                      EUR 158.38\r\n");
    // The list's trailing ", " goes, and so does the empty article number's "x12x0.99".
    EXPECT_EQ(S(articles), "E-1x2x49.00, E-3x3x10, x12x0.99");
    // Every amount ends in column 42.
    for (const std::string &line : frametest::Lines(block))
        EXPECT_EQ(line.size(), 44u) << line;
}

TEST(OrderDocument, DistributorAddressLines)
{
    const struct {
        const char *what;
        const char *line;
        std::string lines;
    } cases[] = {
        {"LF", "Distributor=A\nB", "  A\r\n  B\r\n"},
        {"CR LF", "Distributor=A\r\nB\r\n", "  A\r\n  B\r\n  \r\n"},
        {"one line", "Distributor=Alpha", "  Alpha\r\n"},
        {"empty", "Distributor=", "  \r\n"},
        {"none", "Distributor", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ORDERDATA data;
        Fill(data.Distributor, {c.line});
        std::string doc = Build(data);
        std::string start = "--- Distributor -----------------------------\r\n  \r\n" + c.lines + " \r\n \r\n \r\n--- Customer";
        EXPECT_EQ(doc.substr(0, start.size()), start);
        EXPECT_TRUE(CrLfOnly(doc));
    }
}

TEST(OrderDocument, NoReferenceAndNoArticles)
{
    ORDERDATA data;
    Fixture(data);
    Fill(data.Order, {"UserLicense=", "Amt1=0"});
    *data.Distributor.Get("ArtNo0") = "*";
    data.ComputeTotals();
    std::string doc = Build(data);
    EXPECT_EQ(doc.find("=>"), std::string::npos);
    EXPECT_NE(doc.find("  \r\n       (All prices incl. VAT in EUR)\r\n  \r\n \r\n \r\n \r\n--- Payment"), std::string::npos);
}

TEST(OrderDocument, MandateTakesValuesAsTheyStand)
{
    ORDERDATA data;
    Fixture(data);
    Fill(data.Order, {"UserName=$BANK", "UserPayAccount=$DATE"});
    std::string mandate = S(DirectDebitMandate(data, "2026-12-21"));
    EXPECT_NE(mandate.find("Von:\r\n$BANK\r\n"), std::string::npos);
    EXPECT_NE(mandate.find("Konto: $DATE\r\n"), std::string::npos);
    EXPECT_NE(mandate.find("Bank:  117 730 16 - OTP Bank\r\n"), std::string::npos);
}
