// The packager's key table and the checks it drives: each broken line of setup.cfg,
// order.cfg and a distributor file refused on its own line, sound files passing, UTF-8
// text converted or refused, and the table complete enough for its reference pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "cfgcheck.h"
#include "keytable.h"
#include "ordercheck.h"

namespace {

STRING Bytes(const std::string &text)
{
    STRING s;
    s.Make(static_cast<int>(text.size()), text.data());
    return s;
}

CFGFACTS Facts()
{
    CFGFACTS f;
    f.ArchiveNames = {"kestrel.exe", "readme.txt", "config/settings.ini"};
    static const std::set<std::string> setup = {"setup.exe", "setupenglish.dll", "setupgerman.dll", "setupfrench.dll",
                                                "setuphungarian.dll", "license.txt", "lizenz.txt", "licensefr.txt"};
    f.SetupHas = [](const std::string &name) { return setup.count(name) > 0; };
    f.Suffixes = {".eng", ".ger", ".fra", ".hun"};
    return f;
}

const char SETUP_HEAD[] =
    "AppName=Kestrel Notes\n"
    "AppVersion=2.5\n"
    "IniKey=KestrelNotes\n"
    "CopyToDest=setup.exe|setupenglish.dll|setupgerman.dll|setupfrench.dll|setuphungarian.dll\n";

struct CASE {
    const char *line;  // line 5, after the head
    bool error;
    const char *says;
};

// Each case is the sound head and one line more, and must be refused on that line.
const CASE SETUP_CASES[] = {
    {"InstallPath=Kestrel\\Kestrel Notes", true, "InstallPath: a single \"\\\" before \"K\" is no escape: setup shows an internal error box"},
    {"InstallPath=Kestrel\\notes", true, "InstallPath: a single \"\\\" between names: \"\\n\" reads as a line end"},
    {"InstallPath=C:\\\\Kestrel", true, "names a whole path, but without \"*\" before it setup adds it to the program files folder"},
    {"InstallPath=%ProgramFiles%\\\\Kestrel", true, "without \"*\" before it"},
    {"InstallPath=*Kestrel", true, "after \"*\" comes the whole path"},
    {"InstallPath=Kestrel Software International\\\\Kestrel Notes Professional Edition 2026", false, "takes 64 characters"},
    {"ProtectedFiles=config\\settings.ini", true, "ProtectedFiles: a single \"\\\" before \"s\""},
    {"ProtectedFiles=config\\tsettings.ini", true, "\"\\t\" reads as a tab"},
    {"CopyToDest=setup.exe|setupenglish.dll|setupgerman.dll|setupfrench.dll|setuphungarian.dll|x\\x01y", true, "makes a control character"},
    {"UninstallIcon=bin\\kestrel.exe", true, "UninstallIcon: a single \"\\\" before \"k\""},
    {"StartmenuOpts=Kestrel;bin\\kestrel.exe", true, "StartmenuOpts: a single \"\\\" before \"k\""},
    {"StartmenuOpts=Kestrel;*kestrel.exe|Read me;*readme.txt", true, "\"Read me\" is a second desktop entry (\"*\"); only the first, \"Kestrel\""},
    {"WelcomeMsg=Close \\all programs", true, "WelcomeMsg: a single \"\\\" before \"a\" is no escape"},
    {"WelcomeMsg=Ends in \\", true, "a single \"\\\" at the end"},
    {"FinishMsg=bad \\x4", true, "without two hexadecimal digits"},
    {"IniKey=Kestrel\\\\Notes", true, "IniKey: \"Kestrel\\\\Notes\": a \"\\\" has no place in it (doubled, it would make a key below another key)"},
    {"IniKey=Kestrel\\tNotes", true, "IniKey: \"Kestrel\\tNotes\": a \"\\\" has no place in it"},
    {"IniKey=Kestrel\x01Notes", true, "holds a control character"},
    {"IniKey= Kestrel", false, "begins or ends with a blank"},
    {"UninstallEmail=feedback@kestrel.example", true, "lacks \";\" and the mail server; setup registers no feedback mail"},
    {"UninstallEmail=feedback;mail.kestrel.example", true, "\"feedback\" is no mail address"},
    {"DesktopIcon=two", true, "DesktopIcon: \"two\" is not a number; the installer reads it as 0"},
    {"DesktopIcon=2", false, "no StartmenuOpts entry has a \"*\" before its target"},
    {"PublisherURL=www.kestrel.example", false, "does not begin with http:// or https://"},
    {"Publisher=Kestrel Software", false, "Publisher without PublisherURL: the list of installed programs shows the default address"},
    {"WelcomeMsg=Schlie\xc3\x9f" "en Sie alles", true, "text in UTF-8: setup reads Windows-1252 and would show \"Schlie\xc3\x83\xc5\xb8" "en\" for \"Schlie\xc3\x9f" "en\""},
    {"AppName=", true, "AppName: empty, but setup.cfg needs it"},
    {"InstallScope=everyone", true, "InstallScope: \"everyone\" is none of machine|user|choose"},
    {"Architecture=amd64", true, "Architecture: \"amd64\" is none of x86|x64"},
};

TEST(PackagerKeys, SetupCfgSoundHeadPasses)
{
    EXPECT_TRUE(CheckSetupCfg(Bytes(SETUP_HEAD), Facts()).empty());
    std::string text = std::string(SETUP_HEAD) + "InstallPath=*D:\\\\Tools\\\\Kestrel\nStartmenuOpts=Kestrel;*kestrel.exe|Read me;readme.txt\n"
                       "WelcomeMsg=Schlie\xdf" "en\\rBitte \\x22jetzt\\x22\nUninstallEmail=a@kestrel.example;mail.kestrel.example\n"
                       "InstallScope=Choose\nArchitecture=X64\n";
    std::vector<CFGMESSAGE> got = CheckSetupCfg(Bytes(text), Facts());
    for (const CFGMESSAGE &m : got)
        ADD_FAILURE() << m.Line << ": " << m.Text;
}

TEST(PackagerKeys, SetupCfgEachBrokenLineRefusedOnItsLine)
{
    for (const CASE &c : SETUP_CASES) {
        std::string text = std::string(SETUP_HEAD) + c.line + "\n";
        std::vector<CFGMESSAGE> got = CheckSetupCfg(Bytes(text), Facts());
        auto hit = std::find_if(got.begin(), got.end(), [&](const CFGMESSAGE &m) {
            return m.Line == 5 && m.Error == c.error && m.Text.find(c.says) != std::string::npos;
        });
        EXPECT_NE(hit, got.end()) << c.line;
        if (hit == got.end())
            for (const CFGMESSAGE &m : got)
                ADD_FAILURE() << c.line << " -> " << m.Line << (m.Error ? " error: " : " warning: ") << m.Text;
    }
}

TEST(PackagerKeys, SetupCfgFileWide)
{
    // No AppName, no AppVersion: errors for the file; no licence text: a warning.
    CFGFACTS f = Facts();
    f.SetupHas = [](const std::string &name) { return name == "setup.exe" || name.rfind("setup", 0) == 0; };
    std::vector<CFGMESSAGE> got = CheckSetupCfg(Bytes("IniKey=K\nCopyToDest=setup.exe|setupenglish.dll|setupgerman.dll|"
                                                      "setupfrench.dll|setuphungarian.dll\n"), f);
    std::map<std::string, bool> seen;
    for (const CFGMESSAGE &m : got) {
        EXPECT_EQ(m.Line, 0) << m.Text;
        seen[m.Text.substr(0, 14)] = m.Error;
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen["no AppName, wh"]);
    EXPECT_TRUE(seen["no AppVersion,"]);
    EXPECT_FALSE(seen["no LICENSE.TXT"]);
    // Only the German text missing: a warning naming it.
    f.SetupHas = [](const std::string &name) { return name != "lizenz.txt"; };
    got = CheckSetupCfg(Bytes(SETUP_HEAD), f);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].Text.find("no LIZENZ.TXT"), std::string::npos);
    // A byte order mark is refused on line 1.
    got = CheckSetupCfg(Bytes("\xEF\xBB\xBF" + std::string(SETUP_HEAD)), Facts());
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].Line, 1);
    EXPECT_NE(got[0].Text.find("byte order mark"), std::string::npos);
}

TEST(PackagerKeys, Utf8ConvertedOnTheWayIn)
{
    CFGFACTS f = Facts();
    f.Utf8 = true;
    std::string ansi;
    std::string text = "\xEF\xBB\xBF" + std::string(SETUP_HEAD) + "FinishMsg.ger=Schlie\xc3\x9f" "en \xe2\x82\xac\n";
    EXPECT_TRUE(CheckSetupCfg(Bytes(text), f, &ansi).empty());
    EXPECT_NE(ansi.find("FinishMsg.ger=Schlie\xdf" "en \x80\r\n"), std::string::npos);
    EXPECT_EQ(ansi.compare(0, 8, "AppName="), 0);
    // A character Windows-1252 lacks, and text that is not UTF-8 at all.
    std::vector<CFGMESSAGE> got = CheckSetupCfg(Bytes(std::string(SETUP_HEAD) + "FinishMsg.hun=K\xc5\x91szi\n"), f);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Line, 5);
    EXPECT_NE(got[0].Text.find("U+0151"), std::string::npos);
    got = CheckSetupCfg(Bytes(std::string(SETUP_HEAD) + "FinishMsg=Schlie\xdf" "en\n"), f);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].Text.find("is not UTF-8"), std::string::npos);
    std::string out, problem;
    EXPECT_TRUE(Utf8ToAnsi("\xc5\xa0\xe2\x80\x9e" "a", out, problem));
    EXPECT_EQ(out, "\x8a\x84" "a");
}

// An order folder in memory: order.cfg and the distributor files by name.
struct FOLDER {
    std::map<std::string, std::string> files;
    ORDERFACTS Facts() const
    {
        ORDERFACTS f;
        f.Suffixes = {".eng", ".ger", ".fra", ".hun"};
        f.Read = [this](const std::string &name, STRING &bytes) {
            for (const auto &[n, content] : files)
                if (FoldName(n) == FoldName(name)) {
                    bytes = Bytes(content);
                    return true;
                }
            return false;
        };
        return f;
    }
};

const char ORDER_SOUND[] =
    "AppName=Kestrel Notes\n"
    "AppVersion=2.5\n"
    "Expire=2027-06-30\n"
    "Distributor=north.cfg;Northwind Software|weber.cfg;Softhaus Weber\n";

const char DISTRIBUTOR_SOUND[] =
    "Distributor=Northwind Software\\nHafenstra\\xdfe 1\n"
    "DistributorEmail=orders@northwind.example|mail.northwind.example\n"
    "Currency=EUR\n"
    "Prod0=Kestrel Notes\n"
    "Price0=29.00|5\n"
    "Prod1=Kestrel Notes, 5 users\n"
    "Price1=119|8\n";

FOLDER SoundFolder()
{
    FOLDER f;
    f.files = {{"order.cfg", ORDER_SOUND}, {"north.cfg", DISTRIBUTOR_SOUND}, {"WEBER.CFG", DISTRIBUTOR_SOUND}};
    return f;
}

TEST(PackagerKeys, OrderFolderSoundPasses)
{
    FOLDER folder = SoundFolder();
    folder.files["north.cfg"] += "Rule1=I0|T2027-06-30|D0|S|U|*\nArtNo1=KN-5\nBankEinzug=1\nOrderURL=https://n.example/\n"
                                 "Prod2=Kestrel Notes, site licence\nPrice2=29.00|19\nArtNo2=*\nRule2=*\n";
    folder.files["order.cfg"] += "DefaultDistributor=weber.cfg\nUserPayMethod=4\nAmt0=1\nAppHelp=kestrel.hlp|100\n";
    std::vector<ORDERFILE> got = CheckOrderFolder(folder.Facts());
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].Name, "north.cfg");
    for (const ORDERFILE &f : got) {
        EXPECT_TRUE(f.Found) << f.Name;
        for (const CFGMESSAGE &m : f.Messages)
            ADD_FAILURE() << f.Name << ":" << m.Line << ": " << m.Text;
    }
}

struct ORDERCASE {
    bool distributor;  // the line goes into north.cfg, else into order.cfg
    const char *line;
    bool error;
    const char *says;
};

const ORDERCASE ORDER_CASES[] = {
    {false, "Expire=30.06.2027", true, "Expire: \"30.06.2027\" is no day written 2026-06-30"},
    {false, "Expire=2027-02-29", true, "is no day written"},
    {false, "Expire=", false, "expired from the start"},
    {false, "DefaultDistributor=south.cfg", true, "DefaultDistributor: \"south.cfg\" is none of the files of Distributor"},
    {false, "Distributor.ger=north.cfg;Northwind|south.cfg;Northwind", true, "\"Northwind\" is shown twice"},
    {false, "Distributor.fra=nord.cfg", true, "entry \"nord.cfg\" needs a file, \";\" and the name shown"},
    {false, "Distributor.hun=sub\\north.cfg;Northwind", true, "\"\\n\" reads as a line end"},
    {false, "UserPayMethod=7", true, "UserPayMethod: 7 is outside 0 to 5"},
    {false, "Amt2=one", true, "Amt2: \"one\" is not a number"},
    {false, "UserPayCreditcard=4111-1111-1111-1111", false, "customer data in a file you ship"},
    {false, "AppHelp=kestrel.hlp", true, "lacks \"|\" and the topic number"},
    {false, "Amt6=1", true, "unknown key \"Amt6\"; did you mean \"Amt0\"?"},
    {false, "AppNam=Kestrel", true, "unknown key \"AppNam\"; did you mean \"AppName\"?"},
    {true, "Price2=29,00|5", true, "Price2: price \"29,00\" is not written like 49.00 (\".\" before the cents); setup reads 29.00"},
    {true, "Price2=29.00|19%", true, "shipping charge \"19%\" is not a whole number; setup reads it as 19 (the second field is the shipping charge, not a tax rate)"},
    {true, "Price2=29.00|4.50", true, "shipping charge \"4.50\" is not a whole number; setup reads it as 4"},
    {true, "Price2=", true, "Price2: empty: setup offers the line for 0.00"},
    {true, "Price3=10.00", true, "Price3: line 3 is offered, but Prod3 gives it no name"},
    {true, "Rule0=Q1", true, "unknown clause kind \"Q\""},
    {true, "Rule0=I", true, "I needs one product line 0 to 5 (I1); setup reads \"\" as line 0"},
    {true, "Rule0=X7", true, "X needs one product line 0 to 5"},
    {true, "Rule2=I0;1", true, "I needs one product line 0 to 5 (I1); setup reads \"0;1\" as line 0 (for one of several lines, write D0;1)"},
    {true, "Distributor=N\\nHafenstra\xc3\x9f" "e 1", true, "would show \"Hafenstra\xc3\x83\xc5\xb8" "e\" for \"Hafenstra\xc3\x9f" "e\""},
    {true, "Rule0=D1;9", true, "D: \"9\" is no product line 0 to 5"},
    {true, "Rule0=T2027-6-30", true, "T needs a date written 2026-06-30"},
    {true, "Rule0=X0", false, "names its own line 0"},
    {true, "Rule0=I4", false, "needs line 4, which this distributor does not offer"},
    {true, "BankEinzug=yes", true, "BankEinzug: \"yes\" is none of 0|1"},
    {true, "DistributorEmail=orders@northwind.example", true, "lacks \"|\" and the mail server; no order can be mailed"},
    {true, "Prod7=Extra", true, "unknown key \"Prod7\""},
    {true, "Distributor=", true, "Distributor: empty, but distributor file needs it"},
};

TEST(PackagerKeys, OrderFilesEachBrokenLineRefusedOnItsLine)
{
    for (const ORDERCASE &c : ORDER_CASES) {
        FOLDER folder = SoundFolder();
        std::string &file = folder.files[c.distributor ? "north.cfg" : "order.cfg"];
        int line = static_cast<int>(std::count(file.begin(), file.end(), '\n')) + 1;
        file += c.line + std::string("\n");
        std::vector<ORDERFILE> got = CheckOrderFolder(folder.Facts());
        const ORDERFILE &f = got[c.distributor ? 1 : 0];
        if (!*c.says) {
            EXPECT_TRUE(f.Messages.empty()) << c.line;
            continue;
        }
        auto hit = std::find_if(f.Messages.begin(), f.Messages.end(), [&](const CFGMESSAGE &m) {
            return m.Line == line && m.Error == c.error && m.Text.find(c.says) != std::string::npos;
        });
        EXPECT_NE(hit, f.Messages.end()) << c.line;
        if (hit == f.Messages.end())
            for (const CFGMESSAGE &m : f.Messages)
                ADD_FAILURE() << c.line << " -> " << m.Line << (m.Error ? " error: " : " warning: ") << m.Text;
    }
}

TEST(PackagerKeys, OrderFolderFileWide)
{
    FOLDER folder;
    std::vector<ORDERFILE> got = CheckOrderFolder(folder.Facts());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].Found);
    EXPECT_TRUE(got[0].Messages.at(0).Error);

    folder.files = {{"order.cfg", "Distributor=gone.cfg;Gone\n"}, {"x.cfg", "Prod0=X\n"}};
    got = CheckOrderFolder(folder.Facts());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FALSE(got[1].Found);
    int errors = 0;
    for (const CFGMESSAGE &m : got[0].Messages)
        errors += m.Error;
    // No AppName, no AppVersion, the missing distributor file on line 1.
    EXPECT_EQ(errors, 3);
    EXPECT_EQ(got[0].Messages.back().Line, 1);

    folder.files = {{"order.cfg", std::string(ORDER_SOUND)}, {"north.cfg", "Distributor=N\n"}, {"weber.cfg", DISTRIBUTOR_SOUND}};
    got = CheckOrderFolder(folder.Facts());
    ASSERT_EQ(got[1].Messages.size(), 2u);
    EXPECT_FALSE(got[1].Messages[0].Error);  // no Currency
    EXPECT_NE(got[1].Messages[1].Text.find("the customer can order nothing"), std::string::npos);
}

TEST(PackagerKeys, TableCompleteForTheReference)
{
    for (CFGFILE file : {CFG_SETUP, CFG_ORDER, CFG_DISTRIBUTOR}) {
        std::set<std::string> names;
        for (const KEYROW *k : KeysOf(file)) {
            EXPECT_TRUE(names.insert(Lower(k->Name)).second) << k->Name << " twice";
            EXPECT_GT(strlen(k->Meaning), 10u) << k->Name;
            EXPECT_GT(strlen(k->Default), 0u) << k->Name;
            EXPECT_EQ(FindKey(file, std::string(k->Name) + (k->Flags & KEY_NUMBERED ? "3" : "")), k) << k->Name;
            EXPECT_NE(KeyReference(file).find("### `" + std::string(k->Name)), std::string::npos) << k->Name;
            // The example is a value the checks do not refuse.
            if (*k->Example && file == CFG_SETUP && k->Kind != KIND_SHORTCUTS && k->Kind != KIND_FILE && k->Kind != KIND_FILES) {
                std::string text = std::string(SETUP_HEAD) + k->Name + "=" + k->Example + "\n";
                for (const CFGMESSAGE &m : CheckSetupCfg(Bytes(text), Facts()))
                    EXPECT_TRUE(m.Line != 5 || !m.Error) << k->Name << ": " << m.Text;
            }
        }
    }
    int line = 0;
    EXPECT_EQ(FindKey(CFG_DISTRIBUTOR, "price5", &line)->Name, std::string("Price"));
    EXPECT_EQ(line, 5);
    EXPECT_EQ(FindKey(CFG_DISTRIBUTOR, "Price6"), nullptr);
    EXPECT_EQ(FindKey(CFG_ORDER, "Currency"), nullptr);
}

}  // namespace
