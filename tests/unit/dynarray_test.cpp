#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "corvid/base/dynarray.h"
#include "report_capture.h"

namespace {

std::vector<std::string> Items(DYNARRAY &list)
{
    std::vector<std::string> v;
    for (int i = 0; i < list.ItemCount; i++) {
        STRING *s = list.ppItems[i];
        v.push_back(s->IsNull() ? "<null>" : std::string(s->Buffer, s->StrLen));
    }
    return v;
}

void AddAll(DYNARRAY &list, const std::vector<const char *> &items)
{
    for (const char *s : items)
        list.Add(STRING(s));
}

std::string TempFile(const char *name)
{
    return testing::TempDir() + "dynarray_" + name;
}

void WriteBytes(const std::string &path, const std::string &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

std::string S(const STRING &s)
{
    return s.IsNull() ? "<null>" : std::string(s.Buffer, s.StrLen);
}

}  // namespace

TEST(DynArray, StartsWithSixtyFourEmptySlots)
{
    DYNARRAY list;
    EXPECT_NE(list.pLock, nullptr);
    ASSERT_NE(list.ppItems, nullptr);
    EXPECT_EQ(list.ItemCount, 0);
    EXPECT_EQ(list.MaxItems, 64);
    EXPECT_EQ(list.Delta, 64);
    for (int i = 0; i < 64; i++)
        EXPECT_EQ(list.ppItems[i], nullptr);
}

TEST(DynArray, ReserveGrowsInWholeStepsAndKeepsTheItems)
{
    struct Case {
        int items, reserve, slots;
    };
    const Case cases[] = {{0, 10, 64}, {3, 64, 64}, {3, 65, 128}, {70, 300, 320}, {0, -5, 64}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reserve);
        DYNARRAY list;
        for (int i = 0; i < c.items; i++)
            list.Add(STRING(std::to_string(i).c_str()));
        list.Reserve(c.reserve);
        EXPECT_EQ(list.MaxItems, c.slots);
        ASSERT_EQ(list.Count(), c.items);
        for (int i = 0; i < c.items; i++)
            EXPECT_EQ(S(*list.Get(i)), std::to_string(i));
        for (int i = c.items; i < list.MaxItems; i++)
            EXPECT_EQ(list.ppItems[i], nullptr);
        list.Add(STRING("last"));
        EXPECT_EQ(S(*list.Get(c.items)), "last");
    }
}

TEST(DynArray, SixtyFifthAddGrowsByDeltaAndKeepsOrder)
{
    DYNARRAY list;
    for (int i = 0; i < 65; i++)
        list.Add(STRING(std::to_string(i).c_str()));
    EXPECT_EQ(list.MaxItems, 128);
    EXPECT_EQ(list.Count(), 65);
    for (int i = 0; i < 65; i++)
        EXPECT_EQ(S(*list.Get(i)), std::to_string(i));
    for (int i = 65; i < 128; i++)
        EXPECT_EQ(list.ppItems[i], nullptr);
}

TEST(DynArray, InsertAndDeleteMoveTheOthers)
{
    struct Case {
        const char *what;
        void (*op)(DYNARRAY &);
        std::vector<std::string> expect;
    };
    const Case cases[] = {
        {"insert at 0", [](DYNARRAY &l) { l.Insert(0, STRING("x")); }, {"x", "a", "b", "c"}},
        {"insert in the middle", [](DYNARRAY &l) { l.Insert(2, STRING("x")); }, {"a", "b", "x", "c"}},
        {"insert at the end", [](DYNARRAY &l) { l.Insert(3, STRING("x")); }, {"a", "b", "c", "x"}},
        {"delete first", [](DYNARRAY &l) { l.Delete(0); }, {"b", "c"}},
        {"delete middle", [](DYNARRAY &l) { l.Delete(1); }, {"a", "c"}},
        {"delete last", [](DYNARRAY &l) { l.Delete(2); }, {"a", "b"}},
        {"swap", [](DYNARRAY &l) { l.Swap(0, 2); }, {"c", "b", "a"}},
        {"swap with itself", [](DYNARRAY &l) { l.Swap(1, 1); }, {"a", "b", "c"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ReportCapture reports;
        DYNARRAY list;
        AddAll(list, {"a", "b", "c"});
        c.op(list);
        EXPECT_EQ(Items(list), c.expect);
        for (int i = list.ItemCount; i < list.MaxItems; i++)
            EXPECT_EQ(list.ppItems[i], nullptr);
        EXPECT_TRUE(reports.Summary().empty());
    }
}

TEST(DynArray, BadPositionsAreReportedAndChangeNothing)
{
    struct Case {
        const char *what;
        void (*op)(DYNARRAY &);
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {"insert past the end", [](DYNARRAY &l) { l.Insert(7, STRING("x")); },
         {"pos>=0 && pos<=this->ItemCount|7/3"}},
        {"insert before the start", [](DYNARRAY &l) { l.Insert(-1, STRING("x")); },
         {"pos>=0 && pos<=this->ItemCount|-1/3"}},
        {"delete at the count", [](DYNARRAY &l) { l.Delete(3); }, {"pos>=0 && pos<this->ItemCount|3/3"}},
        {"delete negative", [](DYNARRAY &l) { l.Delete(-1); }, {"pos>=0 && pos<this->ItemCount|-1/3"}},
        {"swap first out", [](DYNARRAY &l) { l.Swap(5, 0); }, {"pos1>=0 && pos1<this->ItemCount|5/3"}},
        {"swap second out", [](DYNARRAY &l) { l.Swap(0, -2); }, {"pos2>=0 && pos2<this->ItemCount|-2/3"}},
        {"get at the count", [](DYNARRAY &l) { EXPECT_EQ(l.Get(3), nullptr); }, {"i<this->ItemCount|i==3"}},
        {"get negative", [](DYNARRAY &l) { EXPECT_EQ(l.Get(-1), nullptr); }, {"i>=0 && i<this->MaxItems|i==-1"}},
        {"get past the table", [](DYNARRAY &l) { EXPECT_EQ(l.Get(64), nullptr); },
         {"i>=0 && i<this->MaxItems|i==64", "i<this->ItemCount|i==64"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ReportCapture reports;
        DYNARRAY list;
        AddAll(list, {"a", "b", "c"});
        c.op(list);
        EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "b", "c"}));
        std::vector<Report> got = reports.Take();
        ASSERT_EQ(got.size(), c.reports.size());
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].Condition + "|" + got[i].Info, c.reports[i]);
            EXPECT_NE(got[i].File.find("dynarray"), std::string::npos) << got[i].File;
        }
    }
}

TEST(DynArray, ItemsAreOwnedCopies)
{
    STRING item(512);
    item = "binary";
    item.Flags |= STRINGFLAG_BINARY;
    DYNARRAY list;
    list.Add(item);
    item = "changed";
    STRING *stored = list.Get(0);
    EXPECT_EQ(S(*stored), "binary");
    EXPECT_EQ(stored->BlockSize, 512);
    EXPECT_TRUE(stored->Flags & STRINGFLAG_BINARY);
    // An item of the list itself can be added again.
    list.Add(*list.Get(0));
    EXPECT_EQ(Items(list), (std::vector<std::string>{"binary", "binary"}));
    EXPECT_NE(list.Get(0), list.Get(1));
    list.Add(STRING());
    EXPECT_TRUE(list.Get(2)->IsNull());
}

TEST(DynArray, SplitConstructorKeepsEmptyFields)
{
    struct Case {
        const char *text;
        const char *separators;
        std::vector<std::string> expect;
    };
    const Case cases[] = {
        {"a|b||", "|", {"a", "b", "", ""}},
        {"a|b||c", "|", {"a", "b", "", "c"}},
        {"", "|", {""}},
        {"one", "|", {"one"}},
        {"a;b|c", ";|", {"a", "b", "c"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        DYNARRAY list(STRING(c.text), c.separators);
        EXPECT_EQ(Items(list), c.expect);
    }
    DYNARRAY none(STRING(), "|");
    EXPECT_EQ(none.Count(), 0);
}

TEST(DynArray, CopiesAreIndependent)
{
    DYNARRAY src;
    for (int i = 0; i < 70; i++)
        src.Add(STRING(std::to_string(i).c_str()));
    DYNARRAY copy(src);
    EXPECT_EQ(copy.MaxItems, src.MaxItems);
    EXPECT_EQ(copy.Delta, src.Delta);
    EXPECT_EQ(Items(copy), Items(src));

    DYNARRAY target;
    AddAll(target, {"old"});
    target.Clear();
    target.CopyFrom(src);
    EXPECT_EQ(target.MaxItems, 128);
    EXPECT_EQ(Items(target), Items(src));

    *src.Get(0) = "changed";
    src.Delete(1);
    EXPECT_EQ(S(*copy.Get(0)), "0");
    EXPECT_EQ(S(*target.Get(1)), "1");
    target.CopyFrom(target);
    EXPECT_EQ(target.Count(), 70);
}

TEST(DynArray, ClearLeavesNoTableUntilTheNextInsert)
{
    ReportCapture reports;
    DYNARRAY list;
    AddAll(list, {"a", "b"});
    list.Clear();
    EXPECT_EQ(list.ppItems, nullptr);
    EXPECT_EQ(list.MaxItems, 0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Get(0), nullptr);
    EXPECT_EQ(reports.Summary(), (std::vector<std::string>{"i>=0 && i<this->MaxItems|i==0", "i<this->ItemCount|i==0"}));
    list.Add(STRING("c"));
    EXPECT_EQ(list.MaxItems, 64);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"c"}));
    DYNARRAY copy(list);
    list.Clear();
    DYNARRAY empty(list);
    empty.Add(STRING("d"));
    EXPECT_EQ(Items(empty), (std::vector<std::string>{"d"}));
}

TEST(DynArray, Compare)
{
    struct Case {
        const char *a, *b;
        int flags, expect;
    };
    const Case cases[] = {
        {"abc", "abd", 0, -1}, {"abd", "abc", 0, 1}, {"abc", "abc", 0, 0}, {"ab", "abc", 0, -1},
        {"B", "a", 0, -1},     {"\xc8", "a", 0, 1},  {"10", "9", 1, 1},    {"-3", "4", 1, -7},
        {"7", "7x", 1, 0},
    };
    DYNARRAY list;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        STRING a(c.a), b(c.b);
        EXPECT_EQ(list.Compare(&a, &b, c.flags), c.expect);
    }
    STRING null, empty("");
    EXPECT_EQ(list.Compare(&null, &empty, 0), 0);
    EXPECT_EQ(list.Compare(&null, &empty, 1), 0);
}

TEST(DynArray, LoadLines)
{
    struct Case {
        const char *what;
        std::string bytes;
        int unescape;
        std::vector<std::string> expect;
    };
    const Case cases[] = {
        {"CR LF lines", "a\r\nb\r\nc\r\n", 0, {"a", "b", "c"}},
        {"last line without end", "a\nb", 0, {"a", "b"}},
        {"empty lines kept", "a\n\n\r\nb\n", 0, {"a", "", "", "b"}},
        {"lone CR stays", "a\rb\r\n", 0, {"a\rb"}},
        {"Ctrl-Z ends the text", "x\r\ny\x1az\r\n", 0, {"x", "y"}},
        {"NUL inside a line", std::string("a\0b\nc", 5), 0, {std::string("a\0b", 3), "c"}},
        {"unescaped", "a\\tb\\\\\r\n", 1, {"a\tb\\"}},
        {"kept escaped", "a\\tb\r\n", 0, {"a\\tb"}},
        {"empty file", "", 0, {}},
        {"long line", std::string(70000, 'q') + "\r\nz", 0, {std::string(70000, 'q'), "z"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = TempFile("lines.txt");
        WriteBytes(path, c.bytes);
        DYNARRAY list;
        EXPECT_EQ(list.LoadLines(path.c_str(), c.unescape), static_cast<int>(c.expect.size()));
        EXPECT_EQ(Items(list), c.expect);
        remove(path.c_str());
    }
}

TEST(DynArray, LoadLinesPutsFileLinesBeforeExistingItems)
{
    std::string path = TempFile("front.txt");
    WriteBytes(path, "one\r\ntwo\r\n");
    DYNARRAY list;
    AddAll(list, {"old"});
    EXPECT_EQ(list.LoadLines(path.c_str(), 0), 2);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"one", "two", "old"}));
    remove(path.c_str());
    EXPECT_EQ(list.LoadLines(path.c_str(), 0), 0);
    EXPECT_EQ(list.Count(), 3);
}

TEST(DynArray, ConcurrentAddsAreAllKept)
{
    const int threads = 8, each = 2000;
    DYNARRAY list;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; t++) {
        pool.emplace_back([&list, t] {
            for (int i = 0; i < each; i++)
                list.Add(STRING((std::to_string(t) + ":" + std::to_string(i)).c_str()));
        });
    }
    for (std::thread &th : pool)
        th.join();
    ASSERT_EQ(list.Count(), threads * each);
    std::vector<int> next(threads, 0);
    for (const std::string &item : Items(list)) {
        size_t colon = item.find(':');
        int t = std::stoi(item.substr(0, colon));
        EXPECT_EQ(std::stoi(item.substr(colon + 1)), next[t]++);
    }
    for (int t = 0; t < threads; t++)
        EXPECT_EQ(next[t], each);
}

TEST(DynArray, TextModeConversion)
{
    struct Case {
        std::string disk, text;
    };
    const Case both[] = {
        {"", ""}, {"a\r\nb", "a\nb"}, {"\r\n\r\n", "\n\n"}, {"a\r\r\n", "a\r\n"}, {"a\rb", "a\rb"},
    };
    for (const Case &c : both) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(S(TextFromDisk(STRING(c.disk.c_str()))), c.text);
        EXPECT_EQ(S(TextToDisk(STRING(c.text.c_str()))), c.disk);
    }
    EXPECT_EQ(S(TextFromDisk(STRING("ab\x1a\r\ncd"))), "ab");
    EXPECT_EQ(S(TextFromDisk(STRING("ab\r"))), "ab\r");
    STRING withnul;
    withnul.Make(4, "a\0\nb");
    EXPECT_EQ(S(TextToDisk(withnul)), std::string("a\0\r\nb", 5));
}
