#include "setup/core/uninstallrules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace UNINSTALLRULES;

TEST(UninstallRules, ProtectionComparesPathsOrNamesInAnyCase)
{
    struct {
        const char *field, *list;
        BOOL kept;
    } cases[] = {
        {"bin\\readme.txt", "README.TXT", TRUE},
        {"readme.txt", "other.dat|Readme.Txt", TRUE},
        {"docs/readme.txt", "readme.txt", TRUE},
        {"a:readme.txt", "readme.txt", TRUE},
        {"readme.txt.bak", "readme.txt", FALSE},
        {"readme.txt", "", FALSE},
        {"readme.txt", nullptr, FALSE},
        {"readme.txt", "||", FALSE},
        {"bin\\", "", FALSE},
        {"prog.exe", "|prog.exe|", TRUE},
        // An entry with a folder names that path, "\\" and "/" alike, in any case.
        {"config/settings.ini", "config\\settings.ini", TRUE},
        {"config\\settings.ini", "CONFIG/Settings.INI", TRUE},
        {"config//./settings.ini", "config\\settings.ini", TRUE},
        {"other/settings.ini", "config\\settings.ini", FALSE},
        {"settings.ini", "config\\settings.ini", FALSE},
        {"a/config/settings.ini", "config/settings.ini", FALSE},
        {"config/settings.ini", "settings.ini", TRUE},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsProtected(c.field, c.list), c.kept) << c.field << " / " << (c.list ? c.list : "NULL");
}

TEST(UninstallRules, ListedFilesStayInsideTheInstallationDirectory)
{
    const char *inside[] = {"prog.exe", "bin\\readme.txt", "data/a.dat", "a..b.txt", ".hidden", "..x", "sub\\.cfg"};
    const char *outside[] = {"",           "C:\\Windows\\win.ini", "C:win.ini", "\\boot.ini", "/etc/x",
                             "..\\x.dll",  "bin\\..\\..\\x.dll",   "bin/../x",  "\\\\srv\\share\\x",
                             "a\\.\\b",    "file.txt:stream",      ". \\x",     "...\\x", ".. ", "bin\\..", " \\x", "a\\ .\\b"};
    for (const char *f : inside)
        EXPECT_TRUE(StaysInside(f)) << f;
    for (const char *f : outside)
        EXPECT_FALSE(StaysInside(f)) << f;
    EXPECT_FALSE(StaysInside(nullptr));
}

TEST(UninstallRules, CanonicalFolderForms)
{
    struct {
        const char *in, *out;
    } cases[] = {
        {"c:\\Program Files\\Kiv\\", "C:\\PROGRAM FILES\\KIV"},
        {"C:/a//b/", "C:\\A\\B"},
        {"C:\\", "C:"},
        {"\\\\server\\share\\dir", "\\\\SERVER\\SHARE\\DIR"},
        {"relative\\dir", nullptr},
        {"C:dir", nullptr},
        {"C:\\a\\..\\b", nullptr},
        {"C:\\a\\.\\b", nullptr},
        {"\\\\server", nullptr},
        {"\\\\?\\C:\\x", nullptr},
        {"\\\\.\\C:\\x", nullptr},
        {"", nullptr},
    };
    for (const auto &c : cases) {
        STRING s = CanonicalFolder(c.in);
        if (c.out)
            EXPECT_STREQ(s.Buffer, c.out) << c.in;
        else
            EXPECT_TRUE(s.IsNull()) << c.in;
    }
}

TEST(UninstallRules, TreesThatHoldGuardedFoldersAreNeverDeleted)
{
    const STRING guarded[] = {
        "C:\\windows",        "C:\\windows\\system32",           "C:\\Program Files",
        "C:\\users\\ann",     "C:\\users\\ann\\Desktop",         "C:\\users\\ann\\Documents",
        "C:\\ProgramData",    "C:\\users\\ann\\Temp",            STRING(),
        "",                   "D:\\Apps\\",
    };
    const int n = (int)(sizeof guarded / sizeof guarded[0]);
    struct {
        const char *dir;
        BOOL may;
    } cases[] = {
        {"C:\\Program Files\\Kiv", TRUE},
        {"c:\\program files\\kiv\\", TRUE},
        {"C:\\users\\ann\\AppData\\Kiv", TRUE},
        {"C:\\Program Files (x86)", TRUE},
        {"C:\\windowsfoo", TRUE},
        {"D:\\Apps\\Kiv", TRUE},
        {"\\\\server\\share\\kiv", TRUE},
        {"C:\\", FALSE},
        {"c:", FALSE},
        {"D:\\", FALSE},
        {"\\\\server\\share", FALSE},
        {"\\\\server\\share\\", FALSE},
        {"C:\\Windows", FALSE},
        {"C:\\WINDOWS\\", FALSE},
        {"C:\\Windows.", FALSE},
        {"C:\\Windows\\System32", FALSE},
        {"C:/program files/", FALSE},
        {"C:\\Users", FALSE},
        {"C:\\Users\\Ann", FALSE},
        {"C:\\Users\\Ann\\Desktop", FALSE},
        {"C:\\users\\ann\\documents ", FALSE},
        {"C:\\ProgramData", FALSE},
        {"C:\\users\\ann\\temp", FALSE},
        {"D:\\Apps", FALSE},
        {"C:\\Program Files\\Kiv\\..\\..", FALSE},
        {"C:\\Program Files\\.", FALSE},
        {"Kiv", FALSE},
        {"", FALSE},
        {nullptr, FALSE},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MayDeleteTree(c.dir, guarded, n), c.may) << (c.dir ? c.dir : "NULL");
}

TEST(UninstallRules, FeedbackNeedsAnAddressAndAHost)
{
    struct {
        const char *setting, *recipient, *host;
        BOOL send;
    } cases[] = {
        {"ann@example.org;mail.example.org", "ann@example.org", "mail.example.org", TRUE},
        {"ann@example.org;127.0.0.1", "ann@example.org", "127.0.0.1", TRUE},
        {"ann@example.org", "ann@example.org", "", FALSE},
        {"ann.example.org;mail.example.org", "ann.example.org", "mail.example.org", FALSE},
        {"ann@example.org;localhost", "ann@example.org", "localhost", FALSE},
        {";mail.example.org", "", "mail.example.org", FALSE},
        {"", "", "", FALSE},
        {nullptr, "", "", FALSE},
        {"a@b;c.d;extra", "a@b", "c.d", TRUE},
    };
    for (const auto &c : cases) {
        STRING r, h;
        EXPECT_EQ(FeedbackTarget(c.setting, r, h), c.send) << (c.setting ? c.setting : "NULL");
        EXPECT_STREQ(r.Buffer, c.recipient);
        EXPECT_STREQ(h.Buffer, c.host);
    }
    STRING r, h;
    EXPECT_TRUE(FeedbackTarget(UNINSTALL_DEFAULT_EMAIL, r, h));
}

TEST(UninstallRules, SubjectRootAndRelaunch)
{
    EXPECT_STREQ(FeedbackSubject("Kiv", "4.10").Buffer, "Kiv V4.10 uninstall");
    EXPECT_STREQ(FeedbackSubject("Kiv", "").Buffer, "Kiv V0.00 uninstall");
    EXPECT_STREQ(FeedbackSubject("Kiv", nullptr).Buffer, "Kiv V0.00 uninstall");

    EXPECT_STREQ(SettingsRootWord("HollowgateMail"), "Dravo");
    EXPECT_STREQ(SettingsRootWord("hollowgate"), "Dravo");
    EXPECT_STREQ(SettingsRootWord("HOLLOWGAT"), "Arvex");
    EXPECT_STREQ(SettingsRootWord("Kiv4"), "Arvex");
    EXPECT_STREQ(SettingsRootWord(nullptr), "Arvex");

    EXPECT_STREQ(RelaunchArguments("Kiv 4", 1234, nullptr).Buffer, "-remove \"Kiv 4\" -final -parent 1234");
    EXPECT_STREQ(RelaunchArguments("Kiv", 7, "a@b.c;h.d").Buffer,
                 "-remove \"Kiv\" -final -parent 7 -feedbackmail \"a@b.c;h.d\"");
    const unsigned char bytes[] = {0x00, 0xab, 0x7f};
    EXPECT_STREQ(RelaunchFolderName(bytes, 3).Buffer, "ArvexUninstall-00ab7f");
}

TEST(UninstallRules, ProtectionComparesThroughTheGivenNameComparison)
{
    // A comparison that knows more than ASCII: "\xc3\x89" (E acute) and "\xc3\xa9" (e acute).
    auto same = [](const char *a, const char *b) -> BOOL {
        std::string x(a), y(b);
        for (std::string *s : {&x, &y})
            for (size_t p; (p = s->find("\xc3\x89")) != std::string::npos;)
                s->replace(p, 2, "\xc3\xa9");
        return StrICmp(x.c_str(), y.c_str(), 1) == 0;
    };
    EXPECT_TRUE(IsProtected("data/\xc3\x89t\xc3\xa9.ini", "DATA\\\xc3\xa9t\xc3\xa9.INI", same));
    EXPECT_FALSE(IsProtected("data/\xc3\x89t\xc3\xa9.ini", "DATA\\\xc3\xa9t\xc3\xa9.INI"));
}

TEST(UninstallRules, NormalPath)
{
    const struct {
        const char *in, *out;
    } cases[] = {
        {"a\\b/c.txt", "a/b/c.txt"}, {"./a//b\\", "a/b"}, {"\\a", "a"}, {"", ""}, {nullptr, ""}, {"a/./b", "a/b"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(c.out, NormalPath(c.in).Buffer) << (c.in ? c.in : "NULL");
}

TEST(UninstallRules, ListedFoldersDeepestFirstEachOnce)
{
    std::vector<STRING> folders =
        ListedFolders("prog.exe|docs\\a.txt|docs/sub/deep/b.txt|DOCS/Sub/c.txt|empty/|..\\out\\x.txt|C:\\abs\\y.txt||data/");
    std::vector<std::string> got;
    for (const STRING &f : folders)
        got.push_back(f.Buffer);
    const std::vector<std::string> expected = {"docs/sub/deep", "docs/sub", "docs", "empty", "data"};
    EXPECT_EQ(expected, got);
    EXPECT_TRUE(ListedFolders("").empty());
    EXPECT_TRUE(ListedFolders(nullptr).empty());
}
