#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/core/installinfo.h"
#include "setup/registration/registration.h"
#include "setup/core/startmenu.h"

namespace {

std::string S(const STRING &s) { return s.IsNull() ? "<null>" : std::string(s.Buffer, s.StrLen); }

TEST(StartmenuEntry, Fields)
{
    struct Case {
        const char *text;
        bool named;
        const char *name, *target, *plain, *args, *icon;
        int index;
        bool hasicon, web, offered, desktop;
    } cases[] = {
        {"Editor;bin\\edit.exe;/new;bin\\edit.exe:2", true, "Editor", "bin\\edit.exe", "bin\\edit.exe", "/new",
         "bin\\edit.exe", 2, true, false, false, false},
        {"Viewer;*view.exe", true, "Viewer", "*view.exe", "view.exe", "", "", 0, false, false, true, false},
        {"Tool;#tool.exe;-x;tool.ico", true, "Tool", "#tool.exe", "tool.exe", "-x", "tool.ico", 0, true, false,
         false, true},
        {"Home;HTTPS://example.org/", true, "Home", "HTTPS://example.org/", "HTTPS://example.org/", "", "", 0,
         false, true, false, false},
        {"Old;http://x", true, "Old", "http://x", "http://x", "", "", 0, false, true, false, false},
        {"Near;https:/x", true, "Near", "https:/x", "https:/x", "", "", 0, false, false, false, false},
        {";a.exe", false, "", "a.exe", "a.exe", "", "", 0, false, false, false, false},
        {"", false, "", "", "", "", "", 0, false, false, false, false},
        {"Both;*#x.exe;;", true, "Both", "*#x.exe", "x.exe", "", "", 0, true, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        STARTMENUENTRY e;
        EXPECT_EQ(c.named, (bool)e.Parse(c.text));
        EXPECT_EQ(c.name, S(e.Name));
        EXPECT_EQ(c.target, S(e.Target));
        EXPECT_EQ(c.plain, S(e.PlainTarget()));
        EXPECT_EQ(c.args, S(e.Arguments));
        EXPECT_EQ(c.icon, S(e.IconFile));
        EXPECT_EQ(c.index, e.IconIndex);
        EXPECT_EQ(c.hasicon, (bool)e.HasIcon);
        EXPECT_EQ(c.web, (bool)e.IsWebAddress());
        EXPECT_EQ(c.offered, (bool)e.OfferedForDesktop());
        EXPECT_EQ(c.desktop, (bool)e.OnDesktop());
    }
}

TEST(StartmenuEntry, ExtraEntries)
{
    EXPECT_EQ("A;*a.exe;-q", S(FindDesktopOffer("X;x.exe||A;*a.exe;-q|B;*b.exe")));
    EXPECT_TRUE(FindDesktopOffer("X;x.exe|Y;#y.exe").IsNull());
    EXPECT_TRUE(FindDesktopOffer(STRING()).IsNull());
    EXPECT_EQ("A;#a.exe;-q", S(DesktopEntryOf("A;*a.exe;-q;a.exe:3")));
    EXPECT_EQ("A;#a.exe;", S(DesktopEntryOf("A;*a.exe")));
    EXPECT_EQ("Remove Kiv;setup.exe;-remove KIV4;setup.exe:1", S(UninstallEntryOf("Remove Kiv", "KIV4")));

    STRING list;
    AppendListItem(list, "a");
    AppendListItem(list, "b");
    EXPECT_EQ("a|b", S(list));
}

SHORTCUTCHOICE Choice(bool startmenu, bool desktop)
{
    SHORTCUTCHOICE c;
    c.Opts = "Editor;edit.exe;/n;edit.exe:1|Viewer;*view.exe;-v|Web;https://example.org/|Pin;#pin.exe||;nameless.exe";
    c.StartMenu = startmenu;
    c.DesktopBox = desktop;
    c.UninstallName = "Remove";
    c.IniKey = "KEY";
    c.StartFolder = "S";
    c.DesktopFolder = "D";
    c.InstallPath = "C:\\P";
    return c;
}

std::vector<std::string> Describe(const std::vector<SHORTCUTJOB> &jobs)
{
    std::vector<std::string> v;
    for (const SHORTCUTJOB &j : jobs) {
        std::string d = (j.Kind == SHORTCUT_URL ? "url " : "lnk ") + std::string(j.Desktop ? "desk " : "menu ") +
                        S(j.Name) + " " + S(j.File) + " -> " + S(j.Target);
        if (j.Kind == SHORTCUT_LINK)
            d += " [" + S(j.Arguments) + "] in " + S(j.WorkDir) + " icon " + S(j.IconFile) + ":" +
                 std::to_string(j.IconIndex);
        v.push_back(d);
    }
    return v;
}

TEST(ShortcutPlan, StartMenuAndDesktop)
{
    std::vector<std::string> expected = {
        "lnk menu Editor S\\Editor.LNK -> C:\\P\\edit.exe [/n] in C:\\P icon C:\\P\\edit.exe:1",
        "lnk menu Viewer S\\Viewer.LNK -> C:\\P\\view.exe [-v] in C:\\P icon :0",
        "url menu Web S\\Web.URL -> https://example.org/",
        "lnk desk Pin D\\Pin.LNK -> C:\\P\\pin.exe [] in C:\\P icon :0",
        "lnk menu Remove S\\Remove.LNK -> C:\\P\\setup.exe [-remove KEY] in C:\\P icon C:\\P\\setup.exe:1",
        "lnk desk Viewer D\\Viewer.LNK -> C:\\P\\view.exe [-v] in C:\\P icon :0",
    };
    EXPECT_EQ(expected, Describe(PlanShortcuts(Choice(true, true))));
}

TEST(ShortcutPlan, NoStartMenu)
{
    // Only the offered entry lands, on the desktop; no web address, no "#" entries.
    std::vector<std::string> expected = {"lnk desk Viewer D\\Viewer.LNK -> C:\\P\\view.exe [-v] in C:\\P icon :0"};
    EXPECT_EQ(expected, Describe(PlanShortcuts(Choice(false, true))));
    EXPECT_TRUE(PlanShortcuts(Choice(false, false)).empty());
}

TEST(ShortcutPlan, UninstallEntryNeedsAKey)
{
    SHORTCUTCHOICE c = Choice(true, false);
    c.IniKey = "";
    for (const std::string &d : Describe(PlanShortcuts(c)))
        EXPECT_EQ(std::string::npos, d.find("setup.exe")) << d;
    c = Choice(true, false);
    c.UninstallName = "";
    EXPECT_EQ(4u, PlanShortcuts(c).size());
}

TEST(InstallInfo, ConfigDefaults)
{
    STRINGARRAY cfg("A=1\nEmpty=\n");
    EXPECT_EQ("1", S(ConfigValue(cfg, "A", "x")));
    EXPECT_EQ("", S(ConfigValue(cfg, "Empty", "x")));
    EXPECT_EQ("x", S(ConfigValue(cfg, "Missing", "x")));
    EXPECT_EQ("x", S(*cfg.Get("Missing")));
    EXPECT_EQ(0, ConfigNumber(cfg, "Empty", "5"));
    EXPECT_EQ(5, ConfigNumber(cfg, "Other", "5"));
    EXPECT_EQ(1, ConfigNumber(cfg, "A"));
}

std::vector<std::string> Values(STRINGARRAY &cfg, uint64_t bytes)
{
    std::vector<std::string> v;
    for (const REGISTRATION::REGVALUE &r : REGISTRATION::Values(cfg, "C:\\Prog", "a.txt|b/c.txt|setup.exe", bytes))
        v.push_back(std::string(r.Name) + "=" + (r.IsNumber ? "#" + std::to_string(r.Number) : S(r.Text)));
    return v;
}

TEST(InstallInfo, UninstallValues)
{
    STRINGARRAY cfg("AppName=Kiv\nAppVersion=4.05\nIniKey=KIV4\nStartmenuName=Kiv 4\nUninstallIcon=kiv.exe\n"
                    "ProtectedFiles=phonebk|options\\\\a.ini\nUninstallEmail=me@example.org;mail.example.org\n");
    std::vector<std::string> expected = {
        "DisplayName=Kiv 4",
        "DisplayVersion=4.05",
        "DisplayIcon=C:\\Prog\\kiv.exe",
        "AppName=Kiv",
        "Version=4.05",
        "UninstallString=\"C:\\Prog\\Setup.exe\" -remove \"KIV4\"",
        "UninstallFiles=a.txt|b/c.txt|setup.exe",
        "UninstallPath=C:\\Prog",
        "UninstallProtect=phonebk|options\\a.ini",
        "InstallLocation=C:\\Prog",
        "EstimatedSize=#3",
        "NoModify=#1",
        "NoRepair=#1",
        "QuietUninstallString=\"C:\\Prog\\Setup.exe\" -remove \"KIV4\" /QUIET",
        "UninstallEmail=me@example.org;mail.example.org",
    };
    EXPECT_EQ(expected, Values(cfg, 2049));

    // A mail address without a server is not registered; the maker's texts are settings.
    STRINGARRAY other("IniKey=K\nUninstallEmail=me@example.org\nPublisher=Someone\nPublisherURL=https://x.example/\n");
    std::vector<std::string> v = Values(other, 0);
    EXPECT_EQ("Publisher=Someone", v[3]);
    EXPECT_EQ("URLInfoAbout=https://x.example/", v[4]);
    EXPECT_EQ("EstimatedSize=#0", v[12]);
    EXPECT_EQ(16u, v.size());
    EXPECT_EQ("EstimatedSize=#4294967295", Values(other, UINT64_C(1) << 50)[12]);
    STRINGARRAY urlonly("IniKey=K\nPublisherURL=https://y.example/\n");
    EXPECT_EQ("URLInfoAbout=https://y.example/", Values(urlonly, 0)[3]);
    EXPECT_EQ(15u, Values(urlonly, 0).size());
}

}  // namespace
