// The packager's folder walk: every file and folder below the root, depth first, sizes
// and empty folders; links and missing roots refused with their reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "folderwalk.h"

namespace {

namespace fs = std::filesystem;

// A folder of the test's own below the temporary folder, removed at the end.
class TREE {
public:
    explicit TREE(const char *name) : Root(fs::temp_directory_path() / name)
    {
        fs::remove_all(Root);
        fs::create_directories(Root);
    }
    ~TREE() { fs::remove_all(Root); }
    void File(const std::string &name, const std::string &bytes) const
    {
        fs::create_directories((Root / name).parent_path());
        FILE *f = fopen((Root / name).string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    void Folder(const std::string &name) const { fs::create_directories(Root / name); }
    std::string Path() const { return Root.generic_string(); }

    fs::path Root;
};

std::string Describe(const FOLDERITEM &item)
{
    std::string d = item.Name;
    if (item.IsFolder)
        d += item.IsEmptyFolder ? "/ (empty)" : "/";
    else
        d += " " + std::to_string(item.Size);
    return d;
}

TEST(FolderWalk, EveryItemBelowTheRoot)
{
    TREE tree("folderwalk_items");
    tree.File("readme.txt", "hello");
    tree.File("bin/tool.exe", std::string(3000, 'x'));
    tree.File("bin/sub/deep.dat", "");
    tree.Folder("empty");
    tree.Folder("bin/none");
    std::vector<FOLDERITEM> items;
    std::string error;
    ASSERT_TRUE(ListFolder(tree.Path(), items, error)) << error;
    std::vector<std::string> seen;
    for (const FOLDERITEM &item : items) {
        seen.push_back(Describe(item));
        EXPECT_GT(item.ModTime, 0) << item.Name;
    }
    // Depth first: each folder's items come after it and before the next sibling.
    for (size_t i = 0; i < items.size(); i++) {
        size_t slash = items[i].Name.rfind('/');
        if (slash == std::string::npos)
            continue;
        std::string parent = items[i].Name.substr(0, slash);
        auto at = std::find_if(items.begin(), items.end(), [&](const FOLDERITEM &f) { return f.Name == parent; });
        ASSERT_NE(at, items.end()) << items[i].Name;
        for (auto between = at + 1; between != items.begin() + static_cast<long>(i); ++between)
            EXPECT_EQ(between->Name.compare(0, parent.size() + 1, parent + "/"), 0) << items[i].Name;
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"bin/", "bin/none/ (empty)", "bin/sub/", "bin/sub/deep.dat 0",
                                              "bin/tool.exe 3000", "empty/ (empty)", "readme.txt 5"}));
}

TEST(FolderWalk, RefusedRoots)
{
    TREE tree("folderwalk_roots");
    tree.File("plain.txt", "x");
    std::vector<FOLDERITEM> items(1);
    std::string error;
    EXPECT_FALSE(ListFolder(tree.Path() + "/missing", items, error));
    EXPECT_EQ(error, tree.Path() + "/missing: not a folder");
    EXPECT_TRUE(items.empty());
    EXPECT_FALSE(ListFolder(tree.Path() + "/plain.txt", items, error));
    EXPECT_EQ(error, tree.Path() + "/plain.txt: not a folder");
    ASSERT_TRUE(ListFolder(tree.Path(), items, error));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(Describe(items[0]), "plain.txt 1");
}

#ifndef _WIN32
TEST(FolderWalk, LinksAreRefusedNotFollowed)
{
    TREE tree("folderwalk_links");
    TREE outside("folderwalk_outside");
    outside.File("secret.txt", "s");
    tree.File("a/ok.txt", "1");
    fs::create_directory_symlink(outside.Root, tree.Root / "a" / "elsewhere");
    std::vector<FOLDERITEM> items;
    std::string error;
    EXPECT_FALSE(ListFolder(tree.Path(), items, error));
    EXPECT_EQ(error, tree.Path() + "/a/elsewhere: neither a file nor a folder (links are not followed)");
    for (const FOLDERITEM &item : items)
        EXPECT_EQ(item.Name.find("secret"), std::string::npos);
}
#endif

}  // namespace
