// The packager's checks of setup.cfg: each seeded mistake reported on its own line, as
// an error or a warning; a sound file reports nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "cfgcheck.h"
#include "setup/archive/unzip.h"
#include "zipwriter.h"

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
    f.ArchiveNames = {"sample.exe", "readme.txt", "config/settings.ini", "data/notes.txt", "icons/app.ico", "empty/"};
    static const std::set<std::string> setup = {"setup.exe", "setupenglish.dll", "setupgerman.dll", "setupfrench.dll",
                                                "setuphungarian.dll", "advert.cfg", "extra/tool.dll",
                                                "license.txt", "lizenz.txt", "licensefr.txt"};
    f.SetupHas = [](const std::string &name) { return setup.count(name) > 0; };
    f.Suffixes = {".eng", ".ger", ".fra", ".hun"};
    return f;
}

const char SOUND[] =
    "AppName=Sample\r\n"
    "AppVersion=2.5\r\n"
    "IniKey=ArvexSample\r\n"
    "WelcomeMsg=Hello\r\n"
    "WelcomeMsg.GER=Hallo\r\n"
    "CopyToDest=setup.exe|setupenglish.dll|setupgerman.dll|setupfrench.dll|setuphungarian.dll|extra\\\\tool.dll|\r\n"
    "StartmenuOpts=Sample;*sample.exe;/x;icons\\\\app.ico:2|Web;https://www.arvex.example/|Tool;#extra/tool.dll\r\n"
    "UninstallIcon=SAMPLE.EXE\r\n"
    "ProtectedFiles=config\\\\settings.ini\r\n"
    "AskOverwrite=data\\\\notes.txt;your notes\r\n"
    "Advertise=advert.cfg\r\n"
    "DesktopIcon=2\r\n"
    "Publisher=Arvex\r\n";

TEST(PackagerCheck, SoundFileSaysNothing)
{
    EXPECT_TRUE(CheckSetupCfg(Bytes(SOUND), Facts()).empty());
}

// Line 1 and 2 of every case are this sound pair; each case's own line is line 3, the rest follows.
struct SEEDED {
    const char *line;
    bool error;
    const char *says;
};

const SEEDED CASES[] = {
    {"AppNmae=Sample", true, "unknown key \"AppNmae\"; did you mean \"AppName\"?"},
    {"copytodest=setup.exe|setupenglish.dll|setupgerman.dll|setupfrench.dll|setuphungarian.dll|missing.dll", true,
     "CopyToDest: \"missing.dll\" is not in the setup folder"},
    {"StartmenuOpts=Sample;*sampel.exe", true, "StartmenuOpts: target \"sampel.exe\" of \"Sample\" is neither in the archives nor in CopyToDest"},
    {"StartmenuOpts=Sample;sample.exe;;icons\\\\none.ico:1", true, "icon \"icons\\none.ico\" of \"Sample\""},
    {"StartmenuOpts=Notes;data\\notes.txt", true, "StartmenuOpts: a single \"\\\" between names: \"\\n\" reads as a line end; write \"\\\\\" between names"},
    {"StartmenuOpts=;sample.exe", false, "has no name; the installer skips it"},
    {"StartmenuOpts=Sample;#", true, "entry \"Sample\" has no target"},
    {"UninstallIcon=app.ico,0", true, "UninstallIcon: \"app.ico\" is neither in the archives nor in CopyToDest"},
    {"ProtectedFiles=config\\\\other.ini", false, "ProtectedFiles: \"config\\other.ini\" is in neither archive"},
    {"AskOverwrite=data\\\\gone.txt;your data", false, "AskOverwrite: \"data\\gone.txt\" is in neither archive"},
    {"WelcomeMsg.deu=Hallo", true, "language suffix \".deu\" of \"WelcomeMsg.deu\" belongs to no language library (.eng .ger .fra .hun); the installer drops the key; did you mean \"WelcomeMsg.ger\"?"},
    {"Readme.txt=x", true, "language suffix \".txt\""},
    {"WelcomMsg.fra=Bonjour", true, "unknown key \"WelcomMsg.fra\"; did you mean \"WelcomeMsg.fra\"?"},
    {"Colour=red", true, "unknown key \"Colour\" (a key that your own setup hook reads? name it with --key)"},
    {"AppName=Again", false, "key \"AppName\" is given again (first on line 1)"},
    {"no equals sign", true, "line without \"=\""},
    {"=value", true, "line without a key"},
    {"#Handle=3", true, "reserved by the file format"},
    {"Advertise=advert2.cfg", false, "Advertise: \"advert2.cfg\" is not in the setup folder"},
    {"NoFinalPopup=yes", true, "NoFinalPopup: \"yes\" is not a number; the installer reads it as 0"},
    {"CopyToDest=setup.exe|setupenglish.dll|setupfrench.dll|setuphungarian.dll", true,
     "CopyToDest lacks setupgerman.dll: the registered uninstall command runs setup from the destination"},
};

TEST(PackagerCheck, EachSeededMistakeOnItsLine)
{
    const std::string head = "AppName=Sample\nIniKey=ArvexSample\n";
    for (const SEEDED &c : CASES) {
        std::string text = head + c.line + "\nAppVersion=1\n" +
            (strncmp(c.line, "CopyToDest=", 11) && strncmp(c.line, "copytodest=", 11)
                 ? "CopyToDest=setup.exe|setupenglish.dll|setupgerman.dll|setupfrench.dll|setuphungarian.dll\n" : "");
        std::vector<CFGMESSAGE> got = CheckSetupCfg(Bytes(text), Facts());
        auto hit = std::find_if(got.begin(), got.end(), [&](const CFGMESSAGE &m) {
            return m.Line == 3 && m.Error == c.error && m.Text.find(c.says) != std::string::npos;
        });
        EXPECT_NE(hit, got.end()) << c.line;
        for (const CFGMESSAGE &m : got)
            EXPECT_EQ(m.Line, 3) << c.line << " -> " << m.Line << ": " << m.Text;
    }
}

TEST(PackagerCheck, FileWideAndRegistrationMessages)
{
    // No IniKey: a warning for the file, and no demand for setup.exe in CopyToDest.
    std::vector<CFGMESSAGE> got = CheckSetupCfg(Bytes("AppName=Sample\nStartmenuUninstall=1\nAppVersion=1\n"), Facts());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].Line, 0);
    EXPECT_FALSE(got[0].Error);
    EXPECT_NE(got[0].Text.find("no IniKey"), std::string::npos);
    EXPECT_EQ(got[1].Line, 2);
    EXPECT_FALSE(got[1].Error);

    // IniKey without any CopyToDest: five errors on the IniKey line, one per program file.
    got = CheckSetupCfg(Bytes("AppName=Sample\n\nIniKey=K\nAppVersion=1\n"), Facts());
    ASSERT_EQ(got.size(), 5u);
    for (const CFGMESSAGE &m : got) {
        EXPECT_EQ(m.Line, 3);
        EXPECT_TRUE(m.Error);
    }
    EXPECT_NE(got[4].Text.find("setuphungarian.dll"), std::string::npos);
}

TEST(PackagerCheck, VariantsAndKeysOfOurOwn)
{
    CFGFACTS f = Facts();
    f.OwnKeys = {"HookColour"};
    std::string text = std::string(SOUND) + "HookColour=red\nhookcolour.hun=piros\nFinishMsg.fra=Fini\n";
    EXPECT_TRUE(CheckSetupCfg(Bytes(text), f).empty());
    // Without the libraries' suffixes a dotted key is judged by the part before its last dot.
    f.Suffixes.clear();
    std::vector<CFGMESSAGE> got = CheckSetupCfg(Bytes(text + "FinishMsg.xyz=?\nFinishMgs.ger=?\n"), f);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Line, 18);
    EXPECT_NE(got[0].Text.find("did you mean \"FinishMsg.ger\""), std::string::npos);
}

TEST(PackagerCheck, WindowsTextAndNames)
{
    // setup.cfg in Windows-1252 names the UTF-8 entry "docs/Übersicht.txt"; Ctrl-Z ends the text.
    CFGFACTS f = Facts();
    f.ArchiveNames.push_back("docs/\xc3\x9c" "bersicht.txt");
    std::string text = "AppName=S\nAppVersion=1\nIniKey=K\nCopyToDest=setup.exe|setupenglish.dll|setupgerman.dll|setupfrench.dll|setuphungarian.dll\n"
                       "StartmenuOpts=Doc;docs\\\\\xdc" "bersicht.txt\n\x1aJunk\n";
    EXPECT_TRUE(CheckSetupCfg(Bytes(text), f).empty());
    EXPECT_EQ(FoldName("Docs\\\xdc" "X.TXT"), "docs/\xc3\x9cx.txt");
    EXPECT_EQ(ToUtf8("\x80"), "\xe2\x82\xac");
}

TEST(PackagerCheck, Distances)
{
    struct {
        const char *a, *b;
        size_t d;
    } cases[] = {{"AppName", "appname", 0}, {"AppNmae", "AppName", 1}, {"CopyToDst", "CopyToDest", 1},
                 {"", "abc", 3}, {".deu", ".ger", 2}, {"kitten", "sitting", 3}};
    for (auto &c : cases)
        EXPECT_EQ(EditDistance(c.a, c.b), c.d) << c.a << " " << c.b;
    EXPECT_EQ(NearestOf("Startmenuopt", SetupCfgKeys()), "StartmenuOpts");
    EXPECT_EQ(NearestOf("Banana", SetupCfgKeys()), "");
}

TEST(PackagerArchive, DosTimesInUtc)
{
    struct {
        int64_t utc;
        uint32_t dos;
    } cases[] = {
        {0, (0u << 25 | 1u << 21 | 1u << 16)},                                   // before 1980: 1980-01-01
        {951782400 + 3600 * 13 + 61, (20u << 25 | 2u << 21 | 29u << 16 | 13u << 11 | 1u << 5 | 0u)},  // 2000-02-29 13:01:01
        {4354819198LL + 1000, (127u << 25 | 12u << 21 | 31u << 16 | 23u << 11 | 59u << 5 | 29u)},
    };
    for (auto &c : cases)
        EXPECT_EQ(DosDateTime(c.utc), c.dos) << c.utc;
}

TEST(PackagerArchive, ListSortedByBytesWithEmptyFoldersOnly)
{
    std::vector<FOLDERITEM> items(5);
    items[0].Name = "b";
    items[0].IsFolder = true;
    items[1].Name = "b/z.txt";
    items[2].Name = "B.txt";
    items[3].Name = "empty";
    items[3].IsFolder = items[3].IsEmptyFolder = true;
    items[4].Name = "\xc3\xa9t\xc3\xa9";
    std::vector<PACKENTRY> list = PackList("root", items);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].Name, "B.txt");
    EXPECT_EQ(list[1].Name, "b/z.txt");
    EXPECT_EQ(list[1].Source, "root/b/z.txt");
    EXPECT_EQ(list[2].Name, "empty/");
    EXPECT_EQ(list[2].Source, "");
    EXPECT_EQ(list[3].Name, "\xc3\xa9t\xc3\xa9");
}

TEST(PackagerArchive, PastTheLimitOfTheEndRecordTheCountGoesIntoZip64)
{
    for (size_t count : {size_t(65534), size_t(65535), size_t(70000)}) {
        std::vector<PACKENTRY> folders(count);
        for (size_t i = 0; i < count; i++)
            folders[i].Name = "f" + std::to_string(i) + "/";
        std::string path = ::testing::TempDir() + "many.fil", error;
        ASSERT_TRUE(WriteArchive(folders, path, 9, error)) << error;
        ZIPARCHIVE zip;
        ASSERT_TRUE(zip.Open(path.c_str(), error)) << count << ": " << error;
        ASSERT_EQ(zip.Entries().size(), count);
        EXPECT_EQ(zip.Entries().back().Name, "f" + std::to_string(count - 1) + "/");
        remove(path.c_str());
    }
}

}  // namespace
