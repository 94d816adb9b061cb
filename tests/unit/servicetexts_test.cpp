// The texts and configuration rules of service, in both languages.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "corvid/frame/app.h"
#include "service/serviceconfig.h"
#include "service/texts.h"

namespace {

class LanguageScope {
public:
    explicit LanguageScope(int language) : Saved(App.Language) { App.Language = language; }
    ~LanguageScope() { App.Language = Saved; }

private:
    int Saved;
};

std::multiset<std::string> Placeholders(const char *text)
{
    static const char *const marks[] = {"$PROGNAME", "$KEY", "$MAX", "%d", "*", "|"};
    std::multiset<std::string> found;
    std::string s(text);
    for (const char *m : marks)
        for (size_t at = s.find(m); at != std::string::npos; at = s.find(m, at + 1))
            found.insert(m);
    return found;
}

TEST(ServiceTexts, EveryTextExistsInBothLanguagesWithTheSamePlaceholders)
{
    for (int id = 0; id < TXT_COUNT; id++) {
        const char *english = ServiceTextIn(id, 9);
        const char *german = ServiceTextIn(id, 7);
        ASSERT_NE(english[0], 0) << id;
        ASSERT_NE(german[0], 0) << id;
        std::multiset<std::string> en = Placeholders(english), de = Placeholders(german);
        // The notice names the program twice in English and three times in German.
        if (id == TXT_NOTICE) {
            en.erase("$PROGNAME");
            de.erase("$PROGNAME");
        }
        EXPECT_EQ(en, de) << id;
    }
    EXPECT_STREQ(ServiceTextIn(TXT_CAPTION, 14), ServiceTextIn(TXT_CAPTION, 9));
    EXPECT_STREQ(ServiceTextIn(TXT_DONE, 12), "Done");
}

TEST(ServiceTexts, ResultLine)
{
    struct Case {
        int Language;
        BOOL Success;
        const char *Command;
        const char *Text;
    };
    const Case cases[] = {
        {9, TRUE, "INSTALL", "Service installed sucessfully"},
        {9, FALSE, "install", "Service cannot be installed"},
        {9, TRUE, "Uninstall", "Service uninstalled sucessfully"},
        {9, FALSE, "START", "Service cannot be started"},
        {9, TRUE, "STOP", "Service stopped sucessfully"},
        {9, TRUE, "QUERY_STATUS", "Service <null> sucessfully"},
        {7, TRUE, "INSTALL", "Service wurde erfolgreich installiert"},
        {7, FALSE, "UNINSTALL", "Service konnte nicht deinstalliert werden"},
        {7, TRUE, "start", "Service wurde erfolgreich gestartet"},
        {7, FALSE, "STOP", "Service konnte nicht gestoppt werden"},
        {7, FALSE, "LAUNCH", "Service konnte nicht <null> werden"},
    };
    for (const Case &c : cases) {
        LanguageScope lang(c.Language);
        EXPECT_STREQ(ServiceResultText(c.Success, c.Command).Buffer, c.Text) << c.Command;
    }
}

TEST(ServiceTexts, StatusLine)
{
    struct Case {
        int Language;
        int State;
        const char *Text;
    };
    const Case cases[] = {
        {9, 0, "Service not installed"},
        {9, 4, "Service installed, running"},
        {9, 8, "Status unknown: 8"},
        {9, -3, "Status unknown: -3"},
        {7, 1, "Service installiert, gestoppt"},
        {7, 7, "Service intsalliert, angehalten"},
        {7, 12, "Unbek. Status: 12"},
    };
    for (const Case &c : cases) {
        LanguageScope lang(c.Language);
        EXPECT_STREQ(StatusText(c.State).Buffer, c.Text) << c.State;
    }
}

TEST(ServiceTexts, NoticeNamesTheProgramAndEndsWithoutLineEnd)
{
    for (int language : {9, 7}) {
        LanguageScope lang(language);
        std::string text = NoticeText("Widget Server").Buffer;
        EXPECT_EQ(text.find("$PROGNAME"), std::string::npos);
        EXPECT_NE(text.find("Widget Server"), std::string::npos);
        EXPECT_EQ(text.find("\r\n \r\n"), text.find("\r\n"));
        EXPECT_NE(text.back(), '\n');
        EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
    }
}

TEST(ServiceTexts, HelpFileAndContext)
{
    struct Case {
        int Language;
        const char *AppHelp;
        const char *File;
    };
    const Case cases[] = {
        {9, "help\\|1000", "help\\english.hlp"},
        {7, "help\\|1000", "help\\german.hlp"},
        {9, "help\\english.hlp|1000", "help\\english.hlp"},
        {7, "help\\english.hlp|1000", "help\\english.hlp"},
        {7, "help\\german.hlp|1000", "help\\german.hlpgerman.hlp"},
    };
    for (const Case &c : cases) {
        LanguageScope lang(c.Language);
        EXPECT_STREQ(HelpFileName(STRING(c.AppHelp)).Buffer, c.File) << c.AppHelp;
        EXPECT_EQ(HelpContext(STRING(c.AppHelp)), 1000);
    }
}

class ServiceConfigFile : public ::testing::Test {
protected:
    const char *File = "servicetexts_test.cfg";
    void TearDown() override { remove(File); }
    void Write(const std::string &text)
    {
        FILE *f = fopen(File, "w");
        ASSERT_TRUE(f);
        fputs(text.c_str(), f);
        fclose(f);
    }
};

const char ValidConfig[] =
    "AppName=Demo\nAppExe=demo.exe\nAppHelp=help\\\\|1000\nAppRegKey=Demo\nAppWinClass=ArvexDemo\n";

TEST_F(ServiceConfigFile, Checks)
{
    struct Case {
        std::string From, To;  // a replacement in the valid file
        int Result;
        const char *TooLong;
    };
    const std::string long259(259 - 4, 'x'), long260(260 - 4, 'x');
    const Case cases[] = {
        {"", "", CONFIG_OK, nullptr},
        {"AppName=Demo\n", "", CONFIG_WRONG, nullptr},
        {"AppExe=demo.exe\n", "", CONFIG_WRONG, nullptr},
        {"AppHelp=help\\\\|1000\n", "", CONFIG_WRONG, nullptr},
        {"AppRegKey=Demo\n", "", CONFIG_WRONG, nullptr},
        {"AppWinClass=ArvexDemo\n", "", CONFIG_WRONG, nullptr},
        {"ArvexDemo", "arvex application", CONFIG_WRONG, nullptr},
        {"ArvexDemo", "", CONFIG_WRONG, nullptr},
        {"ArvexDemo", "MyArvexWindow", CONFIG_OK, nullptr},
        {"AppName=", "appname=", CONFIG_OK, nullptr},
        {"demo.exe", long259 + ".exe", CONFIG_OK, nullptr},
        {"demo.exe", long260 + ".exe", CONFIG_TOOLONG, "AppExe"},
        {"ArvexDemo", "Arvex" + std::string(254, 'y'), CONFIG_OK, nullptr},
        {"ArvexDemo", "Arvex" + std::string(255, 'y'), CONFIG_TOOLONG, "AppWinClass"},
    };
    for (const Case &c : cases) {
        std::string text = ValidConfig;
        if (!c.From.empty())
            text.replace(text.find(c.From), c.From.size(), c.To);
        Write(text);
        STRINGARRAY table;
        const char *toolong = "unset";
        EXPECT_EQ(LoadServiceConfig(table, File, &toolong), c.Result) << c.From << " -> " << c.To;
        EXPECT_STREQ(toolong, c.TooLong) << c.From << " -> " << c.To;
    }
    STRINGARRAY table;
    EXPECT_EQ(LoadServiceConfig(table, "no-such-service.cfg", nullptr), CONFIG_WRONG);
}

TEST_F(ServiceConfigFile, CfgOptionChoosesAnExistingFileOnly)
{
    Write(ValidConfig);
    struct Case {
        const char *Option;
        const char *Name;
    };
    const Case cases[] = {
        {nullptr, "service.cfg"},
        {"/CFG:servicetexts_test.cfg", "servicetexts_test.cfg"},
        {"/cfgservicetexts_test.cfg", "servicetexts_test.cfg"},
        {"/CFG:no-such-file.cfg", "service.cfg"},
        {"/CFG", "service.cfg"},
    };
    App.Args[0] = "servicetexts_test";
    for (const Case &c : cases) {
        App.Args[1] = c.Option ? STRING(c.Option) : STRING();
        EXPECT_STREQ(ServiceConfigFileName().Buffer, c.Name) << (c.Option ? c.Option : "none");
    }
    App.Args[1] = STRING();
    App.Args[0] = STRING();
}

}  // namespace
