// setup.cfg rules: language variants, version order and the installation choice, the
// default destination, licence text and place-holders.
#include <gtest/gtest.h>

#include "setup/core/licensetexts.h"
#include "setup/core/setupcfg.h"

namespace {

std::string Str(const STRING &s) { return s.IsNull() ? std::string("<null>") : std::string(s.Buffer, s.StrLen); }

std::string Value(STRINGARRAY &t, const char *key) { return t.HasKey(key) ? Str(*t.Get(key)) : "<missing>"; }

}  // namespace

TEST(LanguageVariants, RunningLanguageWinsAndEveryDottedKeyGoes)
{
    STRINGARRAY t(STRING("AppName=Demo\nWelcomeMsg=plain\nWelcomeMsg.ger=deutsch\nWelcomeMsg.eng=english\n"
                         "Readme.txt=x\nFinishMsg.GER=fertig\nOnly.fra=nur franz\n"));
    SETUPCFG::ApplyLanguageVariants(t, ".ger");
    EXPECT_EQ("deutsch", Value(t, "WelcomeMsg"));
    EXPECT_EQ("fertig", Value(t, "FinishMsg"));  // suffix compared without regard to case
    EXPECT_EQ("Demo", Value(t, "AppName"));
    for (const char *gone : {"WelcomeMsg.ger", "WelcomeMsg.eng", "Readme.txt", "FinishMsg.GER", "Only.fra", "Only"})
        EXPECT_EQ("<missing>", Value(t, gone)) << gone;
    EXPECT_EQ(3, t.Keys.Count());
}

TEST(LanguageVariants, VariantWithoutBaseKeyCreatesIt)
{
    STRINGARRAY t(STRING("InstallPath.hun=*C:\\\\Magyar\n"));
    SETUPCFG::ApplyLanguageVariants(t, ".hun");
    EXPECT_EQ("*C:\\Magyar", Value(t, "InstallPath"));
    EXPECT_EQ(1, t.Keys.Count());
}

TEST(LanguageVariants, KeyThatIsOnlyTheSuffixIsDropped)
{
    STRINGARRAY t(STRING(".ger=x\nA=1\n"));
    SETUPCFG::ApplyLanguageVariants(t, ".ger");
    EXPECT_EQ(1, t.Keys.Count());
    EXPECT_EQ("1", Value(t, "A"));
}

TEST(Versions, DottedNumbersCompareAsNumbers)
{
    struct {
        const char *a, *b;
        int order;
    } cases[] = {
        {"10.0", "9.5", 1},   {"9.5", "10.0", -1},  {"4.00", "4.05", -1}, {"4.05", "4.5", 0},
        {"1.00", "1.00", 0},  {"1.0", "1", 0},      {"1.0.1", "1.0", 1},  {"2", "10", -1},
        {"1.2b", "1.2a", 1},  {"1.2B", "1.2b", 0},  {"", "", 0},          {"", "1", -1},
        {"1.10", "1.9", 1},   {"007", "7", 0},      {"99999999999999999999", "100000000000000000000", -1},
        {"1.x", "1.10", 1},   {"V2", "v2", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.order, SETUPCFG::CompareVersions(c.a, c.b)) << c.a << " vs " << c.b;
        EXPECT_EQ(-c.order, SETUPCFG::CompareVersions(c.b, c.a)) << c.b << " vs " << c.a;
    }
    EXPECT_EQ(0, SETUPCFG::CompareVersions(nullptr, ""));
}

TEST(Versions, ChoiceFromEarlierInstallation)
{
    struct {
        bool earlier;
        const char *installed, *current;
        const char *choice;
        bool repair, update;
    } cases[] = {
        {false, "", "0", "0", false, false},
        {true, "4.00", "0", "2", false, true},
        {true, "4.05", "0", "1", true, false},
        {true, "5.0", "0", "0", true, true},   // newer installed: choice unchanged
        {true, "9.5", "0", "2", false, true},  // 9.5 is older than 10.0
        {true, "10.0", "2", "2", true, true},
    };
    for (const auto &c : cases) {
        const char *appversion = strcmp(c.installed, "9.5") == 0 || strcmp(c.installed, "10.0") == 0 ? "10.0" : "4.05";
        if (strcmp(c.installed, "10.0") == 0)
            appversion = "9.5";
        SETUPCFG::CHOICE got = SETUPCFG::ChooseInstallation(c.earlier, c.installed, appversion, c.current);
        EXPECT_EQ(c.choice, Str(got.Value)) << c.installed;
        EXPECT_EQ(c.repair, got.RepairEnabled) << c.installed;
        EXPECT_EQ(c.update, got.UpdateEnabled) << c.installed;
    }
}

TEST(InstallPath, StarGivesFullPathElseProgramFiles)
{
    EXPECT_EQ("D:\\Tools\\Kiv", Str(SETUPCFG::DefaultInstallPath("*D:\\Tools\\Kiv", "C:\\Program Files\\")));
    EXPECT_EQ("C:\\Program Files\\Kiv", Str(SETUPCFG::DefaultInstallPath("Kiv", "C:\\Program Files\\")));
    EXPECT_EQ("C:\\Program Files\\", Str(SETUPCFG::DefaultInstallPath(nullptr, "C:\\Program Files\\")));
    EXPECT_EQ("", Str(SETUPCFG::DefaultInstallPath("*", "C:\\Program Files\\")));
}

TEST(LicenseText, LineEndsBecomeCrLf)
{
    struct {
        const char *in, *out;
    } cases[] = {
        {"a\nb", "a\r\nb"},     {"a\r\nb", "a\r\nb"},     {"a\n\nb\r\n", "a\r\n\r\nb\r\n"},
        {"a\rb", "a\rb"},       {"\r\r\n", "\r\r\n"},      {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.out, Str(SETUPCFG::NormaliseLineEnds(STRING(c.in)))) << c.in;
}

TEST(LicenseText, FileByLanguageAndBuiltInTexts)
{
    EXPECT_STREQ("LIZENZ.TXT", SETUPCFG::LicenseFile(49));
    EXPECT_STREQ("LICENSEFR.TXT", SETUPCFG::LicenseFile(12));
    EXPECT_STREQ("LICENSE.TXT", SETUPCFG::LicenseFile(44));
    EXPECT_STREQ("LICENSE.TXT", SETUPCFG::LicenseFile(0));
    STRING en = SETUPCFG::BuiltinLicense(false), de = SETUPCFG::BuiltinLicense(true);
    EXPECT_TRUE(en.Find("LICENCE AGREEMENT FOR $PROGRAM"));
    EXPECT_TRUE(de.Find("LIZENZVERTRAG"));
    STRING shown = SETUPCFG::ReplacePlaceholder(en, "$PROGRAM", "Demo 1.0");
    EXPECT_FALSE(shown.Find("$PROGRAM"));
    EXPECT_TRUE(shown.Find("LICENCE AGREEMENT FOR Demo 1.0"));
}

TEST(Placeholders, EveryOccurrenceCaseSensitive)
{
    EXPECT_EQ("Demo and Demo, $program", Str(SETUPCFG::ReplacePlaceholder(STRING("$PROGRAM and $PROGRAM, $program"),
                                                                        "$PROGRAM", "Demo")));
    // A value that holds the place-holder itself is not expanded again.
    EXPECT_EQ("x$PROGRAMx", Str(SETUPCFG::ReplacePlaceholder(STRING("$PROGRAM"), "$PROGRAM", "x$PROGRAMx")));
    EXPECT_EQ("", Str(SETUPCFG::ReplacePlaceholder(STRING("$PROG"), "$PROG", nullptr)));
}

TEST(Texts, FirstLineAndTrailingBackslash)
{
    EXPECT_EQ("one", Str(SETUPCFG::FirstLine(STRING("one\rtwo"))));
    EXPECT_EQ("one", Str(SETUPCFG::FirstLine(STRING("one\r\ntwo"))));
    EXPECT_EQ("one", Str(SETUPCFG::FirstLine(STRING("one\ntwo"))));
    EXPECT_EQ("", Str(SETUPCFG::FirstLine(STRING())));
    EXPECT_EQ("C:\\A", Str(SETUPCFG::StripTrailingBackslash(STRING("C:\\A\\"))));
    EXPECT_EQ("C:\\A\\", Str(SETUPCFG::StripTrailingBackslash(STRING("C:\\A\\\\"))));
    EXPECT_EQ("C:\\A", Str(SETUPCFG::StripTrailingBackslash(STRING("C:\\A"))));
}

TEST(LicenseText, LineEndsPastANulByte)
{
    STRING in;
    in.Make(5, "a\0b\nc");
    STRING out = SETUPCFG::NormaliseLineEnds(in);
    ASSERT_EQ(6, out.StrLen);
    EXPECT_EQ(0, memcmp(out.Buffer, "a\0b\r\nc", 6));
}

TEST(SetupCfg, ConfigProblemNamesWhySetupCfgCannotBeUsed)
{
    struct {
        std::string bytes;
        bool appname;
        const char *expect;
    } cases[] = {
        {"", true, "setup.cfg is empty"},
        {"\xFF\xFE" "A\0p\0", true, "setup.cfg is UTF-16 text; it must be in the ANSI code page"},
        {"\xFE\xFF\0A", true, "setup.cfg is UTF-16 text; it must be in the ANSI code page"},
        {std::string("AppName=x\n\0\x01", 12), true, "setup.cfg is not a text file (it holds NUL bytes)"},
        {"IniKey=K\n", false, "setup.cfg names no AppName"},
        {"AppName=Kiv\n", true, ""},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(c.expect, SETUPCFG::ConfigProblemText(SETUPCFG::ConfigProblem(c.bytes.data(), c.bytes.size(),
                                                                                    c.appname)))
            << c.bytes;
}

TEST(SetupCfg, LongestInstalledPathCountsTheUninstallersFiles)
{
    EXPECT_EQ(10u + 1 + 18, SETUPCFG::LongestInstalledPath(10, 5));
    EXPECT_EQ(10u + 1 + 40, SETUPCFG::LongestInstalledPath(10, 40));
    EXPECT_GT(SETUPCFG::LongestInstalledPath(241, 0), SETUPCFG::PATH_LIMIT);
    EXPECT_LE(SETUPCFG::LongestInstalledPath(240, 0), SETUPCFG::PATH_LIMIT);
}
