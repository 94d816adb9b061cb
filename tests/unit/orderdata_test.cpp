// The order form's tables: defaults, distributor choice, expiry, amounts, product rules,
// and the save that keeps the card data off the disk.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frame_testutil.h"
#include "order_testutil.h"
#include "report_capture.h"
#include "setup/core/orderdata.h"

using namespace ordertest;
using frametest::ReadFile;
using frametest::TempDirTest;
using frametest::WriteFile;

namespace {

typedef std::vector<std::string> Lines;

// The distributor's six lines: product n is named after its number.
void Products(ORDERDATA &data)
{
    Fill(data.Distributor, {"Prod0=Zero", "Prod1=One", "Prod2=Two", "Prod3=Three", "Prod4=Four", "Prod5=Five"});
}

void Amounts(ORDERDATA &data, const std::vector<int> &amounts)
{
    for (size_t n = 0; n < amounts.size(); n++)
        *data.Order.Get(("Amt" + std::to_string(n)).c_str()) = std::to_string(amounts[n]).c_str();
}

const ORDERTEXTS RULETEXTS = Texts({
    {3130, "X:$PRODSOURCE/$PRODDEPEND"},
    {3131, "I:$PRODSOURCE/$PRODDEPEND"},
    {3132, "D:$PRODSOURCE/$PRODDEPEND"},
    {3133, "?"},
    {3134, "T:$PRODSOURCE/$PRODDEPEND"},
    {3135, "U:$PRODSOURCE/$PRODDEPEND"},
    {3136, "S:$PRODSOURCE/$PRODDEPEND"},
});

}  // namespace

TEST(OrderDefaults, OnlyNullValuesGetTheirDefault)
{
    ORDERDATA data;
    Fill(data.Order, {"UserName=Anna", "UserCity=", "UserPayMethod=4", "Amt2=7", "UserFax"});
    SetOrderDefaults(data.Order);
    const struct {
        const char *key, *value;
    } expected[] = {
        {"UserName", "Anna"},
        {"UserAddress1", ""},
        {"UserAddress2", ""},
        {"UserCity", ""},
        {"UserCountry", ""},
        {"UserPhone", ""},
        {"UserFax", ""},
        {"UserEmail", ""},
        {"UserLicense", ""},
        {"UserPayMethod", "4"},
        {"UserPayCreditcard", "0000-0000-0000-0000"},
        {"UserPayExp", "00/00"},
        {"UserPayAccount", ""},
        {"UserPayBank", "000 000 00 - xxxxxxxxxxx"},
        {"Amt0", "0"},
        {"Amt1", "0"},
        {"Amt2", "7"},
        {"Amt5", "0"},
        {"AppHelp", "*|0"},
    };
    for (const auto &e : expected)
        EXPECT_EQ(S(*data.Order.Get(e.key)), e.value) << e.key;
    // The pages set these themselves.
    EXPECT_FALSE(data.Order.HasKey("UserComment"));
    EXPECT_FALSE(data.Order.HasKey("DefaultDistributor"));
}

TEST(OrderDefaults, HelpWithoutTopicMeansNoHelp)
{
    const struct {
        const char *line, *help;
    } cases[] = {
        {"AppHelp", "*|0"},
        {"AppHelp=", "*|0"},
        {"AppHelp=editor.hlp", "*|0"},
        {"AppHelp=editor.hlp|12", "editor.hlp|12"},
        {"AppHelp=editor.hlp|", "editor.hlp|"},
    };
    for (const auto &c : cases) {
        STRINGARRAY order;
        Fill(order, {c.line});
        SetOrderDefaults(order);
        EXPECT_EQ(S(*order.Get("AppHelp")), c.help) << c.line;
    }
}

TEST(OrderExpiry, PriceListEndsAfterItsLastDay)
{
    const struct {
        Lines order;
        const char *today;
        BOOL expired;
    } cases[] = {
        {{"Expire=2003-03-31"}, "2003-03-31", FALSE},
        {{"Expire=2003-03-31"}, "2003-04-01", TRUE},
        {{"Expire=2003-03-31"}, "2002-12-31", FALSE},
        {{"Expire=2003-03-31"}, "2004-01-01", TRUE},
        {{}, "2099-12-31", FALSE},
        {{"Expire"}, "2099-12-31", FALSE},
        {{"Expire="}, "1900-01-01", TRUE},
    };
    for (const auto &c : cases) {
        STRINGARRAY order;
        Fill(order, c.order);
        EXPECT_EQ(PriceListExpiredOn(order, c.today), c.expired) << c.today << " " << (c.order.empty() ? "" : c.order[0]);
        EXPECT_EQ(order.HasKey("Expire"), !c.order.empty()) << "the test creates no key";
    }
}

TEST(OrderTotals, AmountsOfTheOrderedLines)
{
    const struct {
        const char *what;
        Lines prices;
        std::vector<int> amounts;
        const char *subtotal, *shipping, *total;
    } cases[] = {
        {"two lines, the larger shipping charge", {"Price0=49.00|5", "Price1=10.00|8"}, {2, 1}, "108.00", "  8.00",
         "116.00"},
        {"below ten", {"Price0=9.50|0"}, {1}, "  9.50", "  0.00", "  9.50"},
        {"a line not offered adds nothing", {"Price0=*", "Price1=5|3"}, {3, 1}, "  5.00", "  3.00", "  8.00"},
        {"a line not ordered adds no shipping", {"Price0=20|9", "Price1=5|3"}, {0, 2}, " 10.00", "  3.00", " 13.00"},
        {"no shipping field", {"Price0=12.25"}, {4}, " 49.00", "  0.00", " 49.00"},
        {"shipping is a whole number", {"Price0=1|4.99"}, {1}, "  1.00", "  4.00", "  5.00"},
        {"wider when the amount needs it", {"Price0=999.99|15"}, {999}, "998990.01", " 15.00", "999005.01"},
        {"text reads as 0", {"Price0=abc|x", "Amt0"}, {1}, "  0.00", "  0.00", "  0.00"},
        {"nothing ordered", {"Price0=49|5"}, {0}, "  0.00", "  0.00", "  0.00"},
        {"star in any case", {"Price0=*", "Price1=*"}, {1, 1}, "  0.00", "  0.00", "  0.00"},
        {"six lines", {"Price0=1|1", "Price1=2|2", "Price2=3|3", "Price3=4|4", "Price4=5|5", "Price5=6|6"},
         {1, 1, 1, 1, 1, 1}, " 21.00", "  6.00", " 27.00"},
    };
    for (const auto &c : cases) {
        ORDERDATA data;
        Fill(data.Distributor, c.prices);
        Amounts(data, c.amounts);
        data.ComputeTotals();
        EXPECT_EQ(S(data.SubTotalText), c.subtotal) << c.what;
        EXPECT_EQ(S(data.ShippingText), c.shipping) << c.what;
        EXPECT_EQ(S(data.TotalText), c.total) << c.what;
    }
}

TEST(OrderRules, EachClauseKindAndItsMessage)
{
    struct Case {
        const char *what;
        Lines rules;
        std::vector<int> amounts;
        const char *today;
        Lines questions;
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {"D fires naming the last line", {"Rule0=D1;2"}, {1, 0, 0}, "2003-01-01", {"D:Zero/Two?"}, {}},
        {"D satisfied by the first line", {"Rule0=D1;2"}, {1, 1, 0}, "2003-01-01", {}, {}},
        {"D satisfied by the second line", {"Rule0=D1;2"}, {1, 0, 5}, "2003-01-01", {}, {}},
        {"D with doubled letters", {"Rule0=DD3"}, {1, 0, 0, 0}, "2003-01-01", {"D:Zero/Three?"}, {}},
        {"I fires without its line", {"Rule1=I3"}, {0, 2, 0, 0}, "2003-01-01", {"I:One/Three?"}, {}},
        {"I quiet with its line", {"Rule1=I3"}, {0, 2, 0, 1}, "2003-01-01", {}, {}},
        {"X fires with the other line", {"Rule2=X0"}, {1, 0, 1}, "2003-01-01", {"X:Two/Zero?"}, {}},
        {"X quiet without it", {"Rule2=X0"}, {0, 0, 1}, "2003-01-01", {}, {}},
        {"S once per check", {"Rule0=S", "Rule1=S"}, {1, 1}, "2003-01-01", {"S:Zero/?"}, {}},
        {"U every time", {"Rule0=U", "Rule1=U"}, {1, 1}, "2003-01-01", {"U:Zero/?", "U:One/?"}, {}},
        {"T on its last day", {"Rule0=T2003-06-30"}, {1}, "2003-06-30", {}, {}},
        {"T the day after", {"Rule0=T2003-06-30"}, {1}, "2003-07-01", {"T:Zero/?"}, {}},
        {"T a year later", {"Rule0=T2003-06-30"}, {1}, "2004-01-01", {"T:Zero/?"}, {}},
        {"T before", {"Rule0=T2003-06-30"}, {1}, "2002-12-31", {}, {}},
        {"T in another form never fires", {"Rule0=T2003-6-30"}, {1}, "2099-01-01", {}, {}},
        {"T with a time never fires", {"Rule0=T2003-06-30 12:00"}, {1}, "2099-01-01", {}, {}},
        {"star is no rule", {"Rule0=*"}, {1}, "2003-01-01", {}, {}},
        {"rules of unordered lines stay quiet", {"Rule0=U", "Rule1=I0"}, {0, 0}, "2003-01-01", {}, {}},
        {"an unknown clause is reported and ignored", {"Rule0=Q1|U"}, {1}, "2003-01-01", {"U:Zero/?"}, {"FALSE|Q1"}},
        {"clauses in order, every one asked", {"Rule0=I1|X2|U"}, {1, 0, 1}, "2003-01-01",
         {"I:Zero/One?", "X:Zero/Two?", "U:Zero/?"}, {}},
        {"lines in order", {"Rule0=U", "Rule3=U", "Rule5=U"}, {1, 0, 0, 1, 0, 1}, "2003-01-01",
         {"U:Zero/?", "U:Three/?", "U:Five/?"}, {}},
        {"empty clauses are no rule", {"Rule0=|U|"}, {1}, "2003-01-01", {"U:Zero/?"}, {}},
        {"a line number past the last line", {"Rule0=I9"}, {1}, "2003-01-01", {"I:Zero/?"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ReportCapture reports;
        ORDERDATA data;
        Products(data);
        Fill(data.Distributor, c.rules);
        Amounts(data, c.amounts);
        ASKED asked;
        EXPECT_EQ(data.CheckRules(c.today, RULETEXTS, asked.Ask()), 0);
        EXPECT_EQ(asked.Questions, c.questions);
        EXPECT_EQ(reports.Summary(), c.reports);
        EXPECT_FALSE(data.Order.HasKey("Amt9"));
        EXPECT_FALSE(data.Distributor.HasKey("Prod9"));
    }
}

TEST(OrderRules, RulesOfALineNotOfferedStillApply)
{
    ORDERDATA data;
    Products(data);
    Fill(data.Distributor, {"Price0=*", "Rule0=I1"});
    Amounts(data, {3, 0});
    ASKED asked;
    EXPECT_EQ(data.CheckRules("2003-01-01", RULETEXTS, asked.Ask()), 0);
    EXPECT_EQ(asked.Questions, Lines{"I:Zero/One?"});
}

TEST(OrderRules, TheFirstYesKeepsTheCustomerOnThePage)
{
    const struct {
        std::vector<int> answers;
        int result;
        Lines questions;
    } cases[] = {
        {{0, 0, 0}, 0, {"I:Zero/One?", "U:Zero/?", "U:Two/?"}},
        {{1}, 1, {"I:Zero/One?"}},
        {{0, 1}, 1, {"I:Zero/One?", "U:Zero/?"}},
        {{0, 0, 1}, 1, {"I:Zero/One?", "U:Zero/?", "U:Two/?"}},
    };
    for (const auto &c : cases) {
        ORDERDATA data;
        Products(data);
        Fill(data.Distributor, {"Rule0=I1|U", "Rule2=U"});
        Amounts(data, {1, 0, 1});
        ASKED asked;
        asked.Answers = c.answers;
        EXPECT_EQ(data.CheckRules("2003-01-01", RULETEXTS, asked.Ask()), c.result);
        EXPECT_EQ(asked.Questions, c.questions);
    }
}

TEST(OrderRules, NamesArePutInOnce)
{
    ORDERDATA data;
    Fill(data.Distributor, {"Prod0=Pack $PRODDEPEND", "Prod1=Base", "Rule0=I1"});
    Amounts(data, {1, 0});
    ASKED asked;
    data.CheckRules("2003-01-01",
                    Texts({{3131, "$PRODSOURCE needs $PRODDEPEND; $PRODSOURCE alone will not run."}, {3133, "\nChange?"}}),
                    asked.Ask());
    EXPECT_EQ(asked.Questions, Lines{"Pack $PRODDEPEND needs Base; Pack $PRODDEPEND alone will not run.\nChange?"});
}

TEST(OrderComment, RewrappedToLinesOfFifty)
{
    const std::string fifty(50, 'a');
    const struct {
        const char *what;
        std::string comment, wrapped;
    } cases[] = {
        {"one line of 120", std::string(120, 'x'),
         std::string(50, 'x') + "\r\n" + std::string(50, 'x') + "\r\n" + std::string(20, 'x') + "\r\n"},
        {"exactly 50", fifty, fifty + "\r\n"},
        {"exactly 100", fifty + fifty, fifty + "\r\n" + fifty + "\r\n"},
        {"51", fifty + "b", fifty + "\r\nb\r\n"},
        {"blank lines go", "one\r\n\r\n\r\ntwo\n\nthree\r\n", "one\r\ntwo\r\nthree\r\n"},
        {"CRs without LF vanish", "a\rb", "ab\r\n"},
        {"one character", "x", "x\r\n"},
        {"empty", "", ""},
        {"only line ends", "\r\n\n\r", ""},
        {"blanks stay", "  ", "  \r\n"},
        {"already wrapped", "x\r\n", "x\r\n"},
    };
    for (const auto &c : cases) {
        STRING in;
        in.Make(static_cast<int>(c.comment.size()), c.comment.data());
        EXPECT_EQ(S(RewrapComment(in)), c.wrapped) << c.what;
    }
    EXPECT_EQ(S(RewrapComment(STRING())), "");
}

class OrderFiles : public TempDirTest {};

TEST_F(OrderFiles, SelectDistributorByDisplayName)
{
    WriteFile("alpha.cfg", "Distributor=Alpha Soft\\nMain Street 1\r\nCurrency=EUR\r\nProd0=Editor\r\n");
    WriteFile("beta.cfg", "Distributor=Beta Ltd\r\nCurrency=GBP\r\nProd0=Editor\r\nProd0.ger=Editor (deutsch)\r\n"
                          "Prod1.fre=Editeur\r\nArtNo0=B-1\r\nRule1=U\r\n");
    WriteFile("gamma.cfg", "Distributor=Gamma\r\nCurrency=USD\r\n");
    const struct {
        const char *what;
        const char *before;  // DefaultDistributor before the choice
        const char *name;
        const char *chosen;
        const char *currency;
        std::vector<std::string> reports;
    } cases[] = {
        {"by name without regard to case", "alpha.cfg", "BETA Ltd.", "beta.cfg", "GBP", {}},
        {"the third", "beta.cfg", "Gamma Inc.", "gamma.cfg", "USD", {}},
        {"empty name takes the first entry", "gamma.cfg", "", "alpha.cfg", "EUR", {}},
        {"no such name keeps the choice", "gamma.cfg", "Delta", "gamma.cfg", "USD", {"tok.NotNull()|Delta"}},
        {"a missing file keeps the table", "alpha.cfg", "Missing", "missing.cfg", "EUR", {"ok|missing.cfg"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ORDERDATA data;
        Fill(data.Order, {"Distributor=alpha.cfg;Alpha Soft|beta.cfg;Beta Ltd.|gamma.cfg;Gamma Inc.|missing.cfg;Missing",
                          std::string("DefaultDistributor=") + c.before});
        data.Distributor.LoadFile(c.before);
        ReportCapture reports;
        data.SelectDistributor(c.name, ".ger");
        EXPECT_EQ(S(*data.Order.Get("DefaultDistributor")), c.chosen);
        EXPECT_EQ(S(*data.Distributor.Get("Currency")), c.currency);
        EXPECT_EQ(reports.Summary(), c.reports);
    }
    EXPECT_EQ(ORDERDATA().DistributorCount(), 0);
}

TEST_F(OrderFiles, DistributorTableAfterTheChoice)
{
    WriteFile("beta.cfg", "Distributor=Beta Ltd\r\nProd0=Editor\r\nProd0.ger=Editor (deutsch)\r\nProd1.fre=Editeur\r\n"
                          "ArtNo0=B-1\r\nRule1=U\r\nRule2=\r\nReadme.txt=x\r\n");
    ORDERDATA data;
    Fill(data.Order, {"Distributor=beta.cfg;Beta"});
    data.SelectDistributor("", ".ger");
    EXPECT_EQ(S(*data.Distributor.Get("Prod0")), "Editor (deutsch)");
    EXPECT_FALSE(data.Distributor.HasKey("Prod1"));
    EXPECT_FALSE(data.Distributor.HasKey("Prod1.fre"));
    EXPECT_FALSE(data.Distributor.HasKey("Readme.txt"));
    const char *artno[] = {"B-1", "*", "*", "*", "*", "*"};
    const char *rule[] = {"*", "U", "", "*", "*", "*"};
    for (int n = 0; n < ORDER_LINES; n++) {
        EXPECT_EQ(S(*data.Distributor.Get(("ArtNo" + std::to_string(n)).c_str())), artno[n]) << n;
        EXPECT_EQ(S(*data.Distributor.Get(("Rule" + std::to_string(n)).c_str())), rule[n]) << n;
    }
    // The product page's part: missing names and prices become "*".
    data.PrepareProductLines();
    EXPECT_EQ(S(*data.Distributor.Get("Prod0")), "Editor (deutsch)");
    EXPECT_EQ(S(*data.Distributor.Get("Price0")), "*");
    EXPECT_EQ(S(*data.Distributor.Get("Prod5")), "*");
    EXPECT_FALSE(data.LineOffered(0));

    EXPECT_EQ(data.DistributorCount(), 1);
    EXPECT_EQ(S(data.DistributorFile(0)), "beta.cfg");
    EXPECT_EQ(S(data.DistributorName(0)), "Beta");
    EXPECT_TRUE(data.DistributorFile(1).IsNull());
}

TEST_F(OrderFiles, LoadOrderAppliesVariantsDefaultsAndExpiry)
{
    WriteFile("order.cfg", "AppName=Editor\r\nAppName.eng=Editor (English)\r\nAppName.ger=Editor (Deutsch)\r\n"
                           "Expire=2003-03-31\r\nUserName=Anna\r\n");
    ORDERDATA data;
    ReportCapture reports;
    EXPECT_TRUE(data.LoadOrder("order.cfg", ".ENG", "2003-04-01"));
    EXPECT_EQ(reports.Summary(), Lines{});
    EXPECT_EQ(S(*data.Order.Get("AppName")), "Editor (English)");
    EXPECT_FALSE(data.Order.HasKey("AppName.ger"));
    EXPECT_EQ(S(*data.Order.Get("UserName")), "Anna");
    EXPECT_EQ(S(*data.Order.Get("UserPayExp")), "00/00");
    EXPECT_TRUE(data.PriceListExpired);
    EXPECT_FALSE(data.OrderDelivered);

    ORDERDATA fresh;
    EXPECT_FALSE(fresh.LoadOrder("none.cfg", ".eng", "2003-04-01"));
    EXPECT_EQ(reports.Summary(), Lines{"rc|none.cfg"});
    EXPECT_EQ(S(*fresh.Order.Get("Amt0")), "0");
    EXPECT_FALSE(fresh.PriceListExpired);
}

TEST_F(OrderFiles, SaveKeepsTheEntriesButNotTheCard)
{
    WriteFile("order.cfg", "AppName=Editor\r\nUserPayCreditcard=1111-2222-3333-4444\r\nUSERPAYCREDITCARD=5555\r\n");
    ORDERDATA data;
    data.LoadOrder("order.cfg", ".eng", "2003-01-01");
    Fill(data.Order, {"UserName=Anna", "UserPayExp=12/29", "Amt1=2", "DefaultDistributor=beta.cfg", "UserPayMethod=1"});
    ASSERT_TRUE(data.SaveOrder("order.cfg"));
    std::string saved = ReadFile("order.cfg");
    EXPECT_EQ(saved.find("1111"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("5555"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("12/29"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("UserPayCreditcard"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("UserPayExp"), std::string::npos) << saved;
    EXPECT_FALSE(std::filesystem::exists("order.cfg.tmp"));

    // The next run shows the masks again and keeps everything else.
    ORDERDATA next;
    ASSERT_TRUE(next.LoadOrder("order.cfg", ".eng", "2003-01-01"));
    const struct {
        const char *key, *value;
    } expected[] = {
        {"UserPayCreditcard", "0000-0000-0000-0000"},
        {"UserPayExp", "00/00"},
        {"UserName", "Anna"},
        {"Amt1", "2"},
        {"DefaultDistributor", "beta.cfg"},
        {"UserPayMethod", "1"},
        {"AppName", "Editor"},
    };
    for (const auto &e : expected)
        EXPECT_EQ(S(*next.Order.Get(e.key)), e.value) << e.key;
    // A list without "Expire" gains no empty one, which would expire every later run.
    EXPECT_FALSE(next.Order.HasKey("Expire"));
    EXPECT_FALSE(next.PriceListExpired);
}

TEST_F(OrderFiles, AFailedSaveKeepsTheOldFile)
{
    const std::string old = "AppName=Editor\r\nUserName=Anna\r\n";
    WriteFile("order.cfg", old);
    ORDERDATA data;
    data.LoadOrder("order.cfg", ".eng", "2003-01-01");
    *data.Order.Get("UserName") = "Bea";
    // The temporary file cannot be made: something else has its name.
    std::filesystem::create_directory("order.cfg.tmp");
    EXPECT_FALSE(data.SaveOrder("order.cfg"));
    EXPECT_EQ(ReadFile("order.cfg"), old);
    EXPECT_TRUE(std::filesystem::is_directory("order.cfg.tmp"));
    std::filesystem::remove("order.cfg.tmp");
    EXPECT_TRUE(data.SaveOrder("order.cfg"));
    EXPECT_NE(ReadFile("order.cfg").find("UserName=Bea"), std::string::npos);
}

TEST(OrderExample, SampleOrderFormComputesItsTotals)
{
    struct Case {
        const char *distributor;
        std::vector<int> amounts;
        const char *subtotal, *shipping, *total, *currency;
        bool bank, debit, url;
        Lines questions;
    };
    const Case cases[] = {
        {"Northwind Software", {2, 1, 1, 0, 0, 0}, "137.00", "  8.00", "145.00", "EUR", true, false, false,
         {"T:Editor Pro Upgrade/?", "S:Editor Pro Upgrade/?"}},
        {"Softhaus Weber", {0, 0, 1, 1, 0, 1}, " 49.00", "  6.00", " 55.00", "EUR", false, true, true,
         {"D:Editor Plug-in Pack/Editor Lite?"}},
        {"Pannon Szoftver Kft.", {0, 1, 0, 1, 0, 0}, "104900.00", "1500.00", "106400.00", "HUF", false, false, false,
         {"S:Editor Lite/?", "X:Editor Site Licence/Editor Lite?", "I:Editor Site Licence/Editor Pro?"}},
    };
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(ORDER_EXAMPLES);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.distributor);
        ReportCapture reports;
        ORDERDATA data;
        ASSERT_TRUE(data.LoadOrder("order.cfg", ".eng", "2026-12-21"));
        EXPECT_EQ(data.DistributorCount(), 3);
        EXPECT_FALSE(data.PriceListExpired);
        EXPECT_TRUE(PriceListExpiredOn(data.Order, "2099-01-01"));
        data.SelectDistributor(c.distributor, ".eng");
        data.PrepareProductLines();
        Amounts(data, c.amounts);
        data.ComputeTotals();
        EXPECT_EQ(S(data.SubTotalText), c.subtotal);
        EXPECT_EQ(S(data.ShippingText), c.shipping);
        EXPECT_EQ(S(data.TotalText), c.total);
        EXPECT_STREQ(data.DistributorValue("Currency"), c.currency);
        EXPECT_EQ(*data.DistributorValue("DistributorBank") != 0, c.bank);
        EXPECT_EQ(atoi(data.DistributorValue("BankEinzug")) == 1, c.debit);
        EXPECT_EQ(*data.DistributorValue("OrderURL") != 0, c.url);
        ASKED asked;
        EXPECT_EQ(data.CheckRules("2026-12-21", RULETEXTS, asked.Ask()), 0);
        EXPECT_EQ(asked.Questions, c.questions);
        EXPECT_EQ(reports.Summary(), Lines{});
    }
    std::filesystem::current_path(old);
}

// The language variants are the maker's: a run in one language saves the customer's
// entries but leaves every language's names as the file had them.
TEST_F(OrderFiles, SaveKeepsTheLanguageVariants)
{
    WriteFile("order.cfg", "AppName=Editor\r\nAppName.eng=Editor (English)\r\nAppName.ger=Editor (Deutsch)\r\n"
                           "WelcomeMsg.ger=Willkommen\r\nReadme.txt=x\r\nUserName=Anna\r\n");
    ORDERDATA first;
    first.LoadOrder("order.cfg", ".ENG", "2003-01-01");
    ASSERT_EQ(S(*first.Order.Get("AppName")), "Editor (English)");
    *first.Order.Get("UserName") = "Bea";
    ASSERT_TRUE(first.SaveOrder("order.cfg"));
    const struct {
        const char *suffix, *appname, *welcome;
    } runs[] = {
        {".ger", "Editor (Deutsch)", "Willkommen"},
        {".eng", "Editor (English)", ""},
        {".fre", "Editor", ""},
    };
    for (const auto &r : runs) {
        SCOPED_TRACE(r.suffix);
        ORDERDATA next;
        ASSERT_TRUE(next.LoadOrder("order.cfg", r.suffix, "2003-01-01"));
        EXPECT_EQ(S(*next.Order.Get("AppName")), r.appname);
        EXPECT_STREQ(next.OrderValue("WelcomeMsg"), r.welcome);
        EXPECT_EQ(S(*next.Order.Get("UserName")), "Bea");
        ASSERT_TRUE(next.SaveOrder("order.cfg"));
    }
    std::string saved = ReadFile("order.cfg");
    for (const char *line : {"AppName=Editor\r\n", "AppName.eng=Editor (English)\r\n", "AppName.ger=Editor (Deutsch)\r\n",
                             "WelcomeMsg.ger=Willkommen\r\n", "Readme.txt=x\r\n", "UserName=Bea\r\n"})
        EXPECT_NE(saved.find(line), std::string::npos) << line << saved;
}

TEST(OrderAmounts, DecimalSeparatorOfTheReadersLanguage)
{
    struct {
        const char *Amount, *Separator, *Shown;
    } cases[] = {
        {"45.00", ",", "45,00"}, {"1234.50", ",", "1234,50"}, {"45.00", ".", "45.00"},
        {"14900", ",", "14900"}, {"9.", ",", "9."},           {".5", ",", ".5"},
        {"v1.2 45.00", ",", "v1,2 45,00"}, {"", ",", ""},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(c.Shown, AmountForDisplay(STRING(c.Amount), c.Separator).Buffer) << c.Amount;
    EXPECT_TRUE(AmountForDisplay(STRING(), ",").IsNull());
}
