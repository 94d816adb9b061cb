// Paths taken apart and joined, what a path names on the disk, the case-blind text tests
// and the line splitter, and the two system questions of sysinfo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvid/base/paths.h"
#include "corvid/base/strings.h"
#include "corvid/base/sysinfo.h"
#include "frame_testutil.h"

using namespace frametest;

namespace {

std::string Str(const STRING &s) { return s.Buffer ? s.Buffer : "<NULL>"; }

TEST(Paths, DirectoryPartCutsPlainlyOrKeepsTheRoot)
{
    const struct {
        const char *path, *plain, *rooted;
    } cases[] = {
        {"C:\\dir\\file.txt", "C:\\dir", "C:\\dir"},
        {"C:file.txt", "C", "C"},
        {"C:\\x", "C:", "C:\\"},
        {"\\x", "", "\\"},
        {"/x", "", "/"},
        {"file.txt", ".", "."},
        {"", ".", "."},
        {"a\\b/c:d", "a\\b/c", "a\\b/c"},
        {"dir\\", "dir", "dir"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Str(PATHS::DirectoryPart(c.path, FALSE)), c.plain) << c.path;
        EXPECT_EQ(Str(PATHS::DirectoryPart(c.path, TRUE)), c.rooted) << c.path;
    }
    EXPECT_EQ(Str(PATHS::DirectoryPart(nullptr, FALSE)), ".");
    EXPECT_EQ(PATHS::LastSeparator(nullptr), -1);
}

TEST(Paths, NamePartIsTheTextBehindTheLastSeparator)
{
    const struct {
        const char *path, *name;
    } cases[] = {
        {"C:\\dir\\file.txt", "file.txt"}, {"C:file.txt", "file.txt"}, {"file.txt", "file.txt"},
        {"a/b", "b"},                      {"dir\\", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Str(PATHS::NamePart(STRING(c.path))), c.name) << c.path;
    EXPECT_TRUE(PATHS::NamePart(STRING()).IsNull());
}

TEST(Paths, JoinAddsOneSeparatorUnlessTheDirectoryEndsInOne)
{
    const struct {
        const char *dir, *separator;
        BOOL slashends;
        const char *joined;
    } cases[] = {
        {"C:\\tmp", "\\", TRUE, "C:\\tmp\\x.txt"},
        {"C:\\", "\\", TRUE, "C:\\x.txt"},
        {"C:\\", "\\", FALSE, "C:\\x.txt"},
        {"d/", "\\", TRUE, "d/x.txt"},
        {"d/", "\\", FALSE, "d/\\x.txt"},
        {"d", "/", TRUE, "d/x.txt"},
        {"", "\\", TRUE, "\\x.txt"},
        {nullptr, "/", TRUE, "/x.txt"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Str(PATHS::JoinPath(STRING(c.dir), "x.txt", c.separator, c.slashends)), c.joined)
            << (c.dir ? c.dir : "<NULL>") << " " << c.slashends;
    EXPECT_EQ(Str(PATHS::JoinPath(STRING("d"), "x")), std::string("d") + PATH_SEPARATOR + "x");
}

class PathsOnDisk : public TempDirTest {};

TEST_F(PathsOnDisk, FilesAndDirectoriesAreToldApart)
{
    WriteFile("file.txt", "x");
    fs::create_directories("sub");
    const struct {
        const char *path;
        BOOL exists, file, directory;
    } cases[] = {
        {"file.txt", TRUE, TRUE, FALSE},
        {"sub", TRUE, FALSE, TRUE},
        {"missing", FALSE, FALSE, FALSE},
        {"sub/missing.txt", FALSE, FALSE, FALSE},
        {"", FALSE, FALSE, FALSE},
        {nullptr, FALSE, FALSE, FALSE},
    };
    for (const auto &c : cases) {
        const char *what = c.path ? c.path : "<NULL>";
        EXPECT_EQ(!!PATHS::Exists(c.path), !!c.exists) << what;
        EXPECT_EQ(!!PATHS::IsFile(c.path), !!c.file) << what;
        EXPECT_EQ(!!PATHS::IsDirectory(c.path), !!c.directory) << what;
    }
    std::string absolute = (Dir / "sub").string();
    EXPECT_TRUE(PATHS::IsDirectory(absolute.c_str()));
#ifdef _WIN32
    // A trailing backslash still names the directory.
    EXPECT_TRUE(PATHS::IsDirectory((absolute + "\\").c_str()));
#endif
}

TEST(CaseBlindText, StartsAndEndsWithoutRegardToCase)
{
    const struct {
        const char *text, *part;
        BOOL starts, ends;
    } cases[] = {
        {"/LOGITHARD:x", "/logithard", TRUE, FALSE},
        {"setup.EXE", ".exe", FALSE, TRUE},
        {"abc", "abc", TRUE, TRUE},
        {"ab", "abc", FALSE, FALSE},
        {"abc", "", TRUE, TRUE},
        {nullptr, "", FALSE, FALSE},
    };
    for (const auto &c : cases) {
        const char *what = c.text ? c.text : "<NULL>";
        EXPECT_EQ(!!IStartsWith(c.text, c.part), !!c.starts) << what << " " << c.part;
        EXPECT_EQ(!!IEndsWith(STRING(c.text), c.part), !!c.ends) << what << " " << c.part;
    }
}

std::vector<std::string> SplitLines(const char *text, int size = -1)
{
    std::vector<std::string> lines;
    ForEachLine(text, size, [&lines](const char *start, int len) { lines.emplace_back(start, (size_t)len); });
    return lines;
}

TEST(Lines, EndAtLineFeedsWithoutTheirCarriageReturns)
{
    using Texts = std::vector<std::string>;
    const struct {
        const char *text;
        Texts lines;
    } cases[] = {
        {"a\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b", ""}},
        {"a\r", {"a"}},
        {"\nAll Files|*.*", {"", "All Files|*.*"}},
        {"a\r\r\nb", {"a\r", "b"}},
        {"", {""}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
    EXPECT_EQ(SplitLines(nullptr), Texts{});
    // With a size, a NUL is part of its line.
    EXPECT_EQ(SplitLines("a\0b\nc", 5), (Texts{std::string("a\0b", 3), "c"}));
    EXPECT_EQ(SplitLines("ab\ncd", 4), (Texts{"ab", "c"}));
}

TEST(SystemInfo, ModulePathNamesTheRunningProgram)
{
    std::string path = ModulePath();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(PATHS::IsFile(path.c_str())) << path;
    EXPECT_NE(Str(PATHS::NamePart(STRING(path.c_str()))).find("unit_paths"), std::string::npos) << path;
}

TEST(SystemInfo, ErrorTextsHaveNoTrailingLineBreak)
{
    // 2: file not found, in both worlds.
    std::string text = SystemErrorText(2);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), '\r');
}

}  // namespace
