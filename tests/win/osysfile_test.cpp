// FILEPATH, FINDFILE and the tree operations on real temporary directories (under Wine).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "corvid/base/dynarray.h"
#include "corvid/os/osysfile.h"
#include "osystest.h"

namespace {

std::string Str(const STRING &s) { return s.IsNull() ? "<null>" : std::string(s.Buffer, s.StrLen); }

std::string Cwd()
{
    char buf[MAX_PATH + 1];
    DWORD n = GetCurrentDirectoryA(sizeof(buf), buf);
    return std::string(buf, n);
}

std::vector<std::string> Items(DYNARRAY &list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list.Count(); i++)
        items.push_back(Str(*list.Get(i)));
    return items;
}

// Changes the current directory for one test.
class InDirectory {
public:
    explicit InDirectory(const std::string &dir) : Old(Cwd()) { SetCurrentDirectoryA(dir.c_str()); }
    ~InDirectory() { SetCurrentDirectoryA(Old.c_str()); }

private:
    std::string Old;
};

TEST(FilePath, JoinsDirectoryAndName)
{
    const struct {
        const char *Dir;
        const char *Name;
        std::string Expected;
    } cases[] = {
        {"C:\\", "x.txt", "C:\\x.txt"},
        {"C:\\tmp", "x.txt", "C:\\tmp\\x.txt"},
        {"C:\\tmp\\", "*", "C:\\tmp\\*"},
        {"", "x.txt", Cwd() + "\\x.txt"},
        {nullptr, "x.txt", Cwd() + "\\x.txt"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Str(FILEPATH(c.Dir, c.Name).Path), c.Expected) << c.Expected;
    EXPECT_TRUE(FILEPATH(nullptr).Path.IsNull());
}

TEST(FilePath, DirectoryAndName)
{
    const struct {
        const char *Path;
        const char *Directory;
        const char *Name;
    } cases[] = {
        {"C:\\dir\\file.txt", "C:\\dir", "file.txt"},
        {"C:file.txt", "C", "file.txt"},
        {"file.txt", ".", "file.txt"},
        {"a/b/c.txt", "a/b", "c.txt"},
        {"dir\\", "dir", ""},
        {"\\\\server\\share\\x", "\\\\server\\share", "x"},
        {"", ".", ""},
        {nullptr, ".", "<null>"},
    };
    for (const auto &c : cases) {
        FILEPATH p(c.Path);
        EXPECT_EQ(Str(p.Directory()), c.Directory) << (c.Path ? c.Path : "NULL");
        EXPECT_EQ(Str(p.Name()), c.Name) << (c.Path ? c.Path : "NULL");
    }
}

TEST(FilePath, ExistsAndIsDirectory)
{
    ScratchDir dir;
    dir.WriteFile("f.txt", "x");
    dir.MakeDir("sub");
    const struct {
        std::string Path;
        bool Exists, IsDirectory;
    } cases[] = {
        {dir / "f.txt", true, false},  {dir / "sub", true, true},   {dir / "sub\\", true, true},
        {dir / "missing", false, false}, {dir.Path(), true, true},  {"C:", true, true},
        {"C:\\", true, true},
    };
    for (const auto &c : cases) {
        FILEPATH p(c.Path.c_str());
        EXPECT_EQ(!!p.Exists(), c.Exists) << c.Path;
        EXPECT_EQ(!!p.IsDirectory(), c.IsDirectory) << c.Path;
        EXPECT_EQ(!!OSYS::FileExists(c.Path.c_str()), c.Exists) << c.Path;
    }
    EXPECT_FALSE(FILEPATH(nullptr).Exists());
    EXPECT_FALSE(FILEPATH(nullptr).IsDirectory());
}

TEST(Directories, CurrentDirectoryAndDirectoryOf)
{
    ScratchDir dir;
    dir.MakeDir("work");
    InDirectory in(dir / "work");
    std::string cwd = Cwd();
    EXPECT_EQ(Str(OSYS::CurrentDirectory()), cwd);

    std::string longdir(300, 'd');
    const struct {
        std::string File;
        std::string Expected;
    } cases[] = {
        {"C:\\dir\\setup.exe", "C:\\dir"},
        {"\\dir\\x", cwd.substr(0, 2) + "\\dir"},
        {"setup.exe", cwd},
        {"C:\\x", "C:\\"},
        {"C:x", "C:"},
        {"C:\\dir\\", "C:\\dir"},
        {"\\\\server\\share\\setup.exe", "\\\\server\\share"},  // no drive in front of a server
        {"C:\\" + longdir + "\\" + std::string(300, 'f'), "C:\\" + longdir},  // longer than any part buffer
    };
    for (const auto &c : cases)
        EXPECT_EQ(Str(OSYS::DirectoryOf(c.File.c_str())), c.Expected) << c.File;
}

TEST(Directories, MakeDirectories)
{
    ScratchDir dir;
    dir.WriteFile("file", "x");
    const struct {
        std::string Path;
        bool Result;
    } cases[] = {
        {dir / "a\\b\\c", true},
        {dir / "a\\b\\c", true},  // already there
        {dir / "t\\u\\", true},
        {dir / "file\\sub", false},  // through a file
    };
    for (const auto &c : cases)
        EXPECT_EQ(!!OSYS::MakeDirectories(c.Path.c_str()), c.Result) << c.Path;
    EXPECT_EQ(TreeEntries(dir.Path()),
              (std::vector<std::string>{"a\\", "a\\b\\", "a\\b\\c\\", "file", "t\\", "t\\u\\"}));
}

TEST(FindFile, WalksTheEntries)
{
    ScratchDir dir;
    dir.WriteFile("one.txt", "1");
    dir.WriteFile("two.txt", "2");
    dir.MakeDir("sub");
    STRING name;
    std::vector<std::string> files, dirs;
    {
        FINDFILE find((dir / "*").c_str(), name);
        for (; !name.IsNull(); find.Next())
            (find.Attributes() & 16 ? dirs : files).push_back(Str(name));
        EXPECT_FALSE(find.Next());
        EXPECT_TRUE(name.IsNull());
    }
    std::sort(files.begin(), files.end());
    std::sort(dirs.begin(), dirs.end());
    EXPECT_EQ(files, (std::vector<std::string>{"one.txt", "two.txt"}));
    EXPECT_EQ(dirs, (std::vector<std::string>{".", "..", "sub"}));

    name = "stale";
    FINDFILE none((dir / "*.none").c_str(), name);
    EXPECT_TRUE(name.IsNull());
    EXPECT_FALSE(none.Next());
    EXPECT_TRUE(name.IsNull());
}

// dir\a.txt, dir\sub\b.txt and what a test adds.
class Tree : public ::testing::Test {
protected:
    void SetUp() override
    {
        Top = Scratch / "dir";
        Scratch.MakeDir("dir");
        Scratch.WriteFile("dir\\a.txt", "alpha");
        Scratch.MakeDir("dir\\sub");
        Scratch.WriteFile("dir\\sub\\b.txt", "beta");
    }
    std::string In(const std::string &rel) const { return Top + "\\" + rel; }
    ScratchDir Scratch;
    std::string Top;
};

TEST_F(Tree, ListFilesPutsEachDirectoryAfterItsContents)
{
    Scratch.MakeDir("dir\\sub\\deep");
    Scratch.WriteFile("dir\\sub\\deep\\c.txt", "gamma");
    DYNARRAY list;
    EXPECT_EQ(OSYS::ListFiles(Top.c_str(), "*", &list, TRUE), 5);
    std::vector<std::string> items = Items(list);
    std::vector<std::string> sorted = items;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{In("a.txt"), In("sub"), In("sub\\b.txt"), In("sub\\deep"),
                                                 In("sub\\deep\\c.txt")}));
    auto at = [&](const std::string &rel) { return std::find(items.begin(), items.end(), In(rel)) - items.begin(); };
    EXPECT_LT(at("sub\\b.txt"), at("sub"));
    EXPECT_LT(at("sub\\deep"), at("sub"));
    EXPECT_LT(at("sub\\deep\\c.txt"), at("sub\\deep"));
}

TEST_F(Tree, ListFilesCases)
{
    Scratch.MakeDir("dir\\.git");
    Scratch.WriteFile("dir\\.git\\config", "x");
    Scratch.WriteFile("dir\\.profile", "x");
    Scratch.MakeDir("dir\\empty");
    const struct {
        const char *Pattern;
        BOOL Recurse;
        int Count;
        std::vector<std::string> Items;
    } cases[] = {
        {"*", TRUE, 5, {In(".profile"), In("a.txt"), In("empty"), In("sub"), In("sub\\b.txt")}},
        {"*", FALSE, 2, {In(".profile"), In("a.txt")}},
        // Directories count only when their own names match.
        {"*.txt", TRUE, 1, {In("a.txt")}},
        {"s*", TRUE, 1, {In("sub")}},
        {"*.none", TRUE, 0, {}},
    };
    for (const auto &c : cases) {
        DYNARRAY list;
        EXPECT_EQ(OSYS::ListFiles(Top.c_str(), c.Pattern, &list, c.Recurse), c.Count) << c.Pattern;
        std::vector<std::string> items = Items(list);
        std::sort(items.begin(), items.end());
        EXPECT_EQ(items, c.Items) << c.Pattern << " " << c.Recurse;
        EXPECT_EQ(OSYS::ListFiles(Top.c_str(), c.Pattern, nullptr, c.Recurse), c.Count) << c.Pattern;
    }
    EXPECT_EQ(OSYS::ListFiles(In("missing").c_str(), "*", nullptr, TRUE), 0);
}

TEST_F(Tree, CopyTreeCopiesWhatListFilesFinds)
{
    Scratch.MakeDir("dir\\sub\\deep");
    Scratch.WriteFile("dir\\sub\\deep\\c.txt", "gamma");
    Scratch.MakeDir("dir\\empty");
    Scratch.MakeDir("dir\\.git");
    Scratch.WriteFile("dir\\.git\\config", "x");
    Scratch.WriteFile("dir\\ro.txt", "read only");
    SetFileAttributesA(In("ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);

    std::string to = Scratch / "out\\nested\\dst";  // nothing of it exists yet
    EXPECT_TRUE(OSYS::CopyTree(Top.c_str(), to.c_str(), "*", TRUE, TRUE));
    EXPECT_EQ(TreeEntries(to), (std::vector<std::string>{"a.txt", "empty\\", "ro.txt", "sub\\", "sub\\b.txt",
                                                          "sub\\deep\\", "sub\\deep\\c.txt"}));
    EXPECT_EQ(ReadWholeFile(to + "\\sub\\deep\\c.txt"), "gamma");
    EXPECT_EQ(ReadWholeFile(to + "\\ro.txt"), "read only");

    // Without recursion only the top level's files.
    std::string flat = Scratch / "flat";
    EXPECT_TRUE(OSYS::CopyTree(Top.c_str(), flat.c_str(), "*", FALSE, TRUE));
    EXPECT_EQ(TreeEntries(flat), (std::vector<std::string>{"a.txt", "ro.txt"}));
}

// A source given with its trailing backslash, as a drive root always is: the files land
// inside the target, not beside it with the target's name in front.
TEST_F(Tree, CopyTreeFromASourceWithTrailingBackslash)
{
    for (const char *tail : {"", "\\"}) {
        std::string to = Scratch / (std::string("dst") + (*tail ? "1" : "0"));
        EXPECT_TRUE(OSYS::CopyTree((Top + "\\").c_str(), (to + tail).c_str(), "*", TRUE, TRUE)) << tail;
        EXPECT_EQ(TreeEntries(to), (std::vector<std::string>{"a.txt", "sub\\", "sub\\b.txt"})) << tail;
    }
    EXPECT_FALSE(FILEPATH((Scratch / "dst0a.txt").c_str()).Exists());
}

TEST_F(Tree, CopyTreeOverExistingFiles)
{
    std::string to = Scratch / "dst";
    Scratch.MakeDir("dst");
    Scratch.WriteFile("dst\\a.txt", "old");

    // An existing target fails that copy only; the walk goes on.
    EXPECT_FALSE(OSYS::CopyTree(Top.c_str(), to.c_str(), "*", TRUE, TRUE));
    EXPECT_EQ(ReadWholeFile(to + "\\a.txt"), "old");
    EXPECT_EQ(ReadWholeFile(to + "\\sub\\b.txt"), "beta");

    EXPECT_TRUE(OSYS::CopyTree(Top.c_str(), to.c_str(), "*", TRUE, FALSE));
    EXPECT_EQ(ReadWholeFile(to + "\\a.txt"), "alpha");
}

TEST_F(Tree, DeleteTreeRemovesEverything)
{
    Scratch.MakeDir("dir\\empty");
    Scratch.MakeDir("dir\\sub\\deep");
    Scratch.WriteFile("dir\\sub\\deep\\c.txt", "gamma");
    EXPECT_EQ(OSYS::DeleteTree(Top.c_str(), "*", TRUE), 4);  // empty, deep, sub, dir
    EXPECT_FALSE(FILEPATH(Top.c_str()).Exists());
    EXPECT_EQ(TreeEntries(Scratch.Path()), std::vector<std::string>{});
}

TEST_F(Tree, DeleteTreeLeavesWhatItMayNotRemove)
{
    Scratch.WriteFile("dir\\sub\\ro.txt", "keep");
    SetFileAttributesA(In("sub\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    Scratch.MakeDir("dir\\other");
    Scratch.WriteFile("dir\\other\\c.txt", "x");
    Scratch.MakeDir("dir\\.git");
    Scratch.WriteFile("dir\\.git\\config", "x");

    EXPECT_EQ(OSYS::DeleteTree(Top.c_str(), "*", TRUE), 3);  // sub, other, dir attempted
    EXPECT_EQ(TreeEntries(Top), (std::vector<std::string>{".git\\", ".git\\config", "sub\\", "sub\\ro.txt"}));
}

TEST_F(Tree, DeleteTreeWithoutRecursion)
{
    EXPECT_EQ(OSYS::DeleteTree(Top.c_str(), "*", FALSE), 1);  // the directory itself, not empty
    EXPECT_EQ(TreeEntries(Top), (std::vector<std::string>{"sub\\", "sub\\b.txt"}));
    EXPECT_EQ(OSYS::DeleteTree(Top.c_str(), "*.txt", TRUE), 1);
    EXPECT_EQ(TreeEntries(Top), (std::vector<std::string>{"sub\\", "sub\\b.txt"}));
}

TEST_F(Tree, DeleteTreeRefusesAnEmptyDirectoryName)
{
    ReportRecorder reports;
    InDirectory in(Top);
    EXPECT_EQ(OSYS::DeleteTree("", "*", TRUE), 0);
    EXPECT_EQ(OSYS::DeleteTree(nullptr, "*", TRUE), 0);
    std::vector<std::string> left = TreeEntries(Top);
    left.erase(std::remove(left.begin(), left.end(), "assert.log"), left.end());  // the reports' own file
    EXPECT_EQ(left, (std::vector<std::string>{"a.txt", "sub\\", "sub\\b.txt"}));
    EXPECT_EQ(reports.Conditions(), (std::vector<std::string>{"dir!=NULL && *dir!=0", "dir!=NULL && *dir!=0"}));
}

}  // namespace
