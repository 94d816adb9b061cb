#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "corvid/base/arvex.h"
#include "corvid/base/strings.h"

namespace {

struct REPORT {
    std::string cond;
    std::string info;
};
std::vector<REPORT> reports;

void Record(const char *condtext, const char *file, int line, const char *info)
{
    reports.push_back({condtext ? condtext : "", info ? info : "<null>"});
}

const char *const NOREPORT = nullptr;

std::string Bytes(const STRING &s)
{
    return s.Buffer ? std::string(s.Buffer, static_cast<size_t>(s.StrLen)) : std::string();
}

std::string Repeat(const std::string &piece, int times)
{
    std::string r;
    for (int i = 0; i < times; i++)
        r += piece;
    return r;
}

STRING FromBytes(const std::string &b)
{
    STRING s;
    s.Make(static_cast<int>(b.size()), b.data());
    return s;
}

void SetFailOnNull(const char *value)
{
#ifdef _WIN32
    std::string setting = std::string("ARVEXFAILONNULL=") + (value ? value : "");
    _putenv(setting.c_str());
#else
    if (value)
        setenv("ARVEXFAILONNULL", value, 1);
    else
        unsetenv("ARVEXFAILONNULL");
#endif
}

std::string TempFile(const char *name)
{
    return testing::TempDir() + "corvid_strings_" + name;
}

class StringTest : public testing::Test {
protected:
    void SetUp() override
    {
        reports.clear();
        SetAssertHook(Record);
    }
    void TearDown() override { SetAssertHook(nullptr); }

    // Exactly one report with this condition text, or none when cond is NULL.
    void ExpectReport(const char *cond, const char *context)
    {
        if (!cond) {
            EXPECT_TRUE(reports.empty()) << context << ": unexpected " << reports[0].cond;
            return;
        }
        ASSERT_EQ(reports.size(), 1u) << context;
        EXPECT_EQ(reports[0].cond, cond) << context;
    }
};

TEST_F(StringTest, NullDiffersFromEmpty)
{
    STRING null;
    EXPECT_TRUE(null.IsNull());
    EXPECT_EQ(null.StrLen, 0);
    EXPECT_EQ(null.BufLen, 0);
    EXPECT_EQ(null.BlockSize, 96);

    STRING fromNull(static_cast<const char *>(nullptr));
    EXPECT_TRUE(fromNull.IsNull());

    STRING empty("");
    EXPECT_FALSE(empty.IsNull());
    EXPECT_EQ(empty.BufLen, 96);
    EXPECT_EQ(empty.Buffer[0], 0);

    STRING copy(null);
    EXPECT_TRUE(copy.IsNull());
    null.NotNull();
    EXPECT_FALSE(null.IsNull());
    EXPECT_EQ(null.StrLen, 0);
    ExpectReport(NOREPORT, "construction");
}

TEST_F(StringTest, CopyAndAssignment)
{
    STRING src(256);
    src.Make(3, "abc");
    src.Flags = STRINGFLAG_BINARY;

    STRING copy(src);
    EXPECT_EQ(Bytes(copy), "abc");
    EXPECT_NE(copy.Buffer, src.Buffer);
    EXPECT_EQ(copy.BlockSize, 256);
    EXPECT_EQ(copy.Flags, static_cast<unsigned>(STRINGFLAG_BINARY));

    STRING assigned("old text");
    assigned = src;
    EXPECT_EQ(Bytes(assigned), "abc");
    EXPECT_EQ(assigned.BlockSize, 96);
    EXPECT_EQ(assigned.Flags, static_cast<unsigned>(STRINGFLAG_BINARY));

    STRING &same = assigned;
    assigned = same;
    EXPECT_EQ(Bytes(assigned), "abc");

    STRING null;
    assigned = null;
    EXPECT_TRUE(assigned.IsNull());

    STRING text("abcdef");
    text = text.Buffer + 2;
    EXPECT_EQ(Bytes(text), "cdef");
    text = static_cast<const char *>(nullptr);
    EXPECT_TRUE(text.IsNull());
}

TEST_F(StringTest, MakeGrowthSteps)
{
    struct STEP {
        int length;
        int bufLen;
        int blockSize;
        bool dynablock;
    };
    // One string grown step by step through every branch of the step rule.
    const STEP steps[] = {
        {0, 96, 96, false},
        {94, 96, 96, false},
        {95, 96, 96, false},
        {96, 192, 96, false},
        {1000, 1056, 1024, false},
        {5000, 5120, 2048, false},
        {9000, 10240, 4096, false},
        {40000, 40960, 16382, true},
        {50000, 65528, 32768, true},
        {300000, 327680, 131072, true},
        {400000, 524288, 131072, true},
        {10, 524288, 131072, true},
    };
    std::string log = TempFile("growth.log");
    remove(log.c_str());
    ASSERT_EQ(LogOption(("/LOGIT:" + log).c_str()), 1);
    STRING s;
    for (const STEP &step : steps) {
        s.Make(step.length, nullptr);
        EXPECT_EQ(s.StrLen, step.length) << step.length;
        EXPECT_EQ(s.BufLen, step.bufLen) << step.length;
        EXPECT_EQ(s.BlockSize, step.blockSize) << step.length;
        EXPECT_EQ((s.Flags & STRINGFLAG_DYNABLOCK) != 0, step.dynablock) << step.length;
        EXPECT_EQ(s.Buffer[step.length], 0);
    }
    LogOption("/LOGITCLOSE");

    STRING text;
    ASSERT_TRUE(text.Load(log.c_str(), "rb"));
    std::string t = Bytes(text);
    auto count = [&t](const std::string &what) {
        int n = 0;
        for (size_t at = t.find(what); at != std::string::npos; at = t.find(what, at + 1))
            n++;
        return n;
    };
    EXPECT_EQ(count("STRING::Make Upgrade String to STRINGFLAG_DYNABLOCK"), 1);
    EXPECT_EQ(count("STRING::Make STRINGFLAG_DYNABLOCK new blocksize 32768"), 1);
    EXPECT_EQ(count("STRING::Make STRINGFLAG_DYNABLOCK new blocksize 131072"), 1);
    EXPECT_EQ(count("new blocksize"), 2);
    remove(log.c_str());
}

TEST_F(StringTest, MakeEdgeCases)
{
    STRING s;
    s.Make(-1, nullptr);
    EXPECT_TRUE(s.IsNull());

    s.Make(95, std::string(95, 'x').c_str());
    EXPECT_EQ(s.BufLen, 192);

    STRING big;
    big.Make(40000, nullptr);
    EXPECT_EQ(big.BufLen, 40032);
    EXPECT_EQ(big.BlockSize, 16382);

    STRING stepped(256);
    stepped.Make(255, nullptr);
    EXPECT_EQ(stepped.BufLen, 512);

    // A fresh block is zero-filled; an old one keeps its content below the new length.
    STRING fresh;
    fresh.Make(50, nullptr);
    EXPECT_EQ(Bytes(fresh), std::string(50, '\0'));
    STRING kept("abcdef");
    kept.Make(3, nullptr);
    EXPECT_STREQ(kept.Buffer, "abc");
    kept.Make(5, nullptr);
    EXPECT_EQ(Bytes(kept), std::string("abc\0e", 5));

    // A shorter source clears what lay behind it.
    STRING shorter("abcdef");
    shorter.Make(2, "xy");
    EXPECT_EQ(std::string(shorter.Buffer, 6), std::string("xy\0\0\0\0", 6));

    // A source inside the own block survives the growth that frees it.
    STRING self(std::string(90, 'q').c_str());
    self.Make(90, self.Buffer);
    EXPECT_EQ(Bytes(self), std::string(90, 'q'));
    ExpectReport(NOREPORT, "make");
}

TEST_F(StringTest, PoolRecyclesSmallBlocksLastInFirstOut)
{
    STRING a("a"), b("b");
    char *pa = a.Buffer, *pb = b.Buffer;
    int held = StringPoolHeld();
    a.Free();
    b.Free();
    EXPECT_EQ(StringPoolHeld(), held + 2);
    STRING c("c"), d("d");
    EXPECT_EQ(c.Buffer, pb);
    EXPECT_EQ(d.Buffer, pa);
    EXPECT_EQ(StringPoolHeld(), held);
    // A recycled block comes back zeroed.
    EXPECT_EQ(std::string(c.Buffer, 96), "c" + std::string(95, '\0'));

    STRING wide;
    wide.Make(100, nullptr);
    wide.Free();
    EXPECT_EQ(StringPoolHeld(), held);
}

TEST_F(StringTest, PoolKeepsAtMost127Blocks)
{
    {
        std::vector<STRING> many(200, STRING("x"));
    }
    EXPECT_EQ(StringPoolHeld(), 127);
}

TEST_F(StringTest, PoolIsSharedSafelyBetweenThreads)
{
    auto work = [](char tag) {
        for (int i = 0; i < 20000; i++) {
            STRING s;
            s.Make(40, std::string(40, tag).c_str());
            if (Bytes(s) != std::string(40, tag))
                abort();
        }
    };
    std::vector<std::thread> threads;
    for (char tag = 'a'; tag < 'e'; tag++)
        threads.emplace_back(work, tag);
    for (std::thread &t : threads)
        t.join();
    EXPECT_LE(StringPoolHeld(), 127);
}

#if GTEST_HAS_DEATH_TEST
TEST(StringPoolShutdownTest, LaterStringsUseTheHeap)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            STRING before("kept");
            StringPoolShutdown();
            if (StringPoolHeld() != 0)
                exit(1);
            STRING after("new");
            STRING copy(before);
            before.Free();
            if (StringPoolHeld() != 0 || Bytes(copy) != "kept" || Bytes(after) != "new")
                exit(2);
            StringPoolShutdown();
            exit(0);
        },
        testing::ExitedWithCode(0), "");
}
#endif

TEST_F(StringTest, IndexAccess)
{
    STRING s("abc");
    EXPECT_EQ(*s[0], 'a');
    EXPECT_EQ(*s[3], 0);
    EXPECT_EQ(*s.At(2), 'c');
    *s[1] = 'B';
    EXPECT_EQ(Bytes(s), "aBc");
    ExpectReport(NOREPORT, "in range");

    struct CASE {
        int index;
        bool at;
        const char *cond;
    };
    const CASE cases[] = {
        {4, false, "i>=0 && i<=this->StrLen"},
        {-1, false, "i>=0 && i<=this->StrLen"},
        {3, true, "i>=0 && i<this->StrLen"},
        {-5, true, "i>=0 && i<this->StrLen"},
    };
    for (const CASE &c : cases) {
        reports.clear();
        char *p = c.at ? s.At(c.index) : s[c.index];
        ExpectReport(c.cond, "out of range");
        EXPECT_EQ(reports[0].info, "i= " + std::to_string(c.index) + ", len= 3, buf= aBc");
        EXPECT_EQ(*p, 0);
        *p = 'z';
        EXPECT_EQ(Bytes(s), "aBc");
        EXPECT_EQ(s.Buffer[3], 0);
    }

    // Index 0 of a NULL string reads as NUL without a report.
    reports.clear();
    STRING null;
    EXPECT_EQ(*null[0], 0);
    ExpectReport(NOREPORT, "null [0]");
    *null[0] = 'x';
    EXPECT_EQ(*null[0], 0);
    EXPECT_TRUE(null.IsNull());
}

TEST_F(StringTest, PosAndFind)
{
    struct CASE {
        const char *text;
        const char *needle;
        int start;
        int pos;
        int ipos;
    };
    const CASE cases[] = {
        {"abc", "", 0, 0, 0},
        {"abc", "", 2, 2, 2},
        {"abc", "a", 3, -1, -1},
        {"abcABC", "BC", 0, 4, 1},
        {"abcABC", "bc", 2, -1, 4},
        {"abc", "abcd", 0, -1, -1},
        {"abc", "c", -3, 2, 2},
        {"", "", 0, -1, -1},
        {"aXa", "xA", 0, -1, 1},
    };
    for (const CASE &c : cases) {
        STRING s(c.text);
        EXPECT_EQ(s.Pos(c.needle, c.start), c.pos) << c.text << " / " << c.needle;
        EXPECT_EQ(s.iPos(c.needle, c.start), c.ipos) << c.text << " / " << c.needle;
        int at = 99;
        EXPECT_EQ(s.Find(c.needle, &at, c.start), c.pos >= 0);
        EXPECT_EQ(at, c.pos);
        EXPECT_EQ(s.iFind(c.needle, &at, c.start), c.ipos >= 0);
        EXPECT_EQ(at, c.ipos);
    }
    STRING null;
    EXPECT_EQ(null.Pos("a"), -1);
    EXPECT_FALSE(null.Find("a"));
    // Exact search stops at the first NUL byte; the case-blind one walks all bytes.
    STRING binary = FromBytes(std::string("ab\0cd", 5));
    EXPECT_EQ(binary.Pos("cd"), -1);
    EXPECT_EQ(binary.Pos("cd", 3), 3);
    EXPECT_EQ(binary.iPos("CD"), 3);
    ExpectReport(NOREPORT, "pos");
}

TEST_F(StringTest, Pieces)
{
    struct CASE {
        const char *name;
        std::function<STRING(const STRING &)> piece;
        std::string expected;
    };
    const CASE cases[] = {
        {"Mid(0)", [](const STRING &s) { return s.Mid(0); }, "abcdef"},
        {"Mid(2,2)", [](const STRING &s) { return s.Mid(2, 2); }, "cd"},
        {"Mid(4,10)", [](const STRING &s) { return s.Mid(4, 10); }, "ef"},
        {"Mid(6)", [](const STRING &s) { return s.Mid(6); }, ""},
        {"Mid(9,1)", [](const STRING &s) { return s.Mid(9, 1); }, ""},
        {"Mid(-1,2)", [](const STRING &s) { return s.Mid(-1, 2); }, ""},
        {"Mid(1,-2)", [](const STRING &s) { return s.Mid(1, -2); }, ""},
        {"Mid(1,0x7fffffff)", [](const STRING &s) { return s.Mid(1, 0x7fffffff); }, "bcdef"},
        {"Left(10)", [](const STRING &s) { return s.Left(10); }, "abcdef"},
        {"Left(2)", [](const STRING &s) { return s.Left(2); }, "ab"},
        {"Left(0)", [](const STRING &s) { return s.Left(0); }, ""},
        {"Right(2)", [](const STRING &s) { return s.Right(2); }, "ef"},
        {"Right(50)", [](const STRING &s) { return s.Right(50); }, "abcdef"},
        {"Right(-3)", [](const STRING &s) { return s.Right(-3); }, ""},
    };
    STRING src("abcdef");
    STRING null;
    for (const CASE &c : cases) {
        STRING piece = c.piece(src);
        EXPECT_FALSE(piece.IsNull()) << c.name;
        EXPECT_EQ(Bytes(piece), c.expected) << c.name;
        STRING fromNull = c.piece(null);
        EXPECT_FALSE(fromNull.IsNull()) << c.name;
        EXPECT_EQ(fromNull.StrLen, 0) << c.name;
    }
    EXPECT_EQ(Bytes(src), "abcdef");
    STRING binary = FromBytes(std::string("a\0b\0c", 5));
    EXPECT_EQ(Bytes(binary.Mid(1, 3)), std::string("\0b\0", 3));
    ExpectReport(NOREPORT, "pieces");
}

TEST_F(StringTest, Tokens)
{
    const char *const NONE = nullptr;
    struct CASE {
        std::string text;
        const char *seps;
        int n;
        int flags;
        const char *expected;
    };
    const CASE cases[] = {
        {"a|b||c", "|", 0, 0, "a"},
        {"a|b||c", "|", 1, 0, "b"},
        {"a|b||c", "|", 2, 0, ""},
        {"a|b||c", "|", 3, 0, "c"},
        {"a|b||c", "|", 4, 0, NONE},
        {"a|b||c", "|", 4, TOKEN_NOTNULL, ""},
        {"a|", "|", 0, 0, "a"},
        {"a|", "|", 1, 0, ""},
        {"a|", "|", 2, 0, NONE},
        {"", "|", 0, 0, ""},
        {"", "|", 1, 0, NONE},
        {"k=a=b", "=", 1, TOKEN_REST, "a=b"},
        {"k=a=b", "=", 1, 0, "a"},
        {"k=a=b", "=", 0, TOKEN_REST, "k=a=b"},
        {"k=a=b", "=", 3, TOKEN_REST, NONE},
        {"a b;c", " ;", 1, 0, "b"},
        {"a b;c", " ;", 2, 0, "c"},
        {"abc", "", 0, 0, "abc"},
        {"abc", "", 1, 0, NONE},
        {std::string("a|b\0|c", 6), "|", 1, 0, "b"},
        {std::string("a|b\0|c", 6), "|", 2, 0, NONE},
        {std::string("a|b\0|c", 6), "|", 1, TOKEN_REST, "b"},
    };
    for (const CASE &c : cases) {
        STRING s = FromBytes(c.text);
        STRING field = s.Token(c.n, c.seps, c.flags);
        std::string context = "\"" + c.text + "\" field " + std::to_string(c.n);
        if (!c.expected) {
            EXPECT_TRUE(field.IsNull()) << context;
        } else {
            EXPECT_FALSE(field.IsNull()) << context;
            EXPECT_EQ(Bytes(field), c.expected) << context;
        }
    }
    STRING null;
    EXPECT_TRUE(null.Token(0, "|").IsNull());
    EXPECT_FALSE(null.Token(0, "|", TOKEN_NOTNULL).IsNull());
    STRING lines("one\ntwo words");
    EXPECT_EQ(Bytes(lines.Line(1)), "two words");
    EXPECT_EQ(Bytes(lines.Line(1).Word(1)), "words");
    EXPECT_TRUE(lines.Line(2).IsNull());
    ExpectReport(NOREPORT, "tokens");
}

TEST_F(StringTest, Concatenation)
{
    STRING s("ab"), t("cd"), null;
    EXPECT_EQ(Bytes(s || "x"), "abx");
    EXPECT_EQ(Bytes(s || t), "abcd");
    EXPECT_EQ(Bytes(null || "x"), "x");
    EXPECT_EQ(Bytes(s || static_cast<const char *>(nullptr)), "ab<NULL>");
    EXPECT_EQ(Bytes(s || null), "ab<NULL>");
    EXPECT_EQ(Bytes(s), "ab");
    STRING binary = FromBytes(std::string("a\0b", 3));
    EXPECT_EQ(Bytes(binary || "c"), std::string("a\0bc", 4));
    ExpectReport(NOREPORT, "concatenation");
}

TEST_F(StringTest, Append)
{
    STRING s;
    s.Append("ab").Append("cdef", 2).Append(STRING("e"));
    EXPECT_EQ(Bytes(s), "abcde");
    s.Append(static_cast<const char *>(nullptr));
    EXPECT_EQ(Bytes(s), "abcde<NULL>");
    s.Append("zz", -2);
    EXPECT_EQ(Bytes(s), "abcde<NULL>");

    STRING empty;
    empty.Append("");
    EXPECT_FALSE(empty.IsNull());

    // Appending its own text, across the growth that replaces the block.
    STRING self(std::string(60, 'x').c_str());
    self.Append(self.Buffer);
    EXPECT_EQ(Bytes(self), std::string(120, 'x'));
    EXPECT_EQ(self.BufLen, 192);
    self.Append(self);
    EXPECT_EQ(Bytes(self), std::string(240, 'x'));
    STRING part("0123456789");
    part.Append(part.Buffer + 8, 2);
    EXPECT_EQ(Bytes(part), "012345678989");
    // A length running past the own block takes only what the block holds.
    STRING over("abc");
    over.Append(over.Buffer + 1, 1000);
    EXPECT_EQ(over.StrLen, 3 + 95);
    EXPECT_EQ(Bytes(over).substr(0, 6), std::string("abcbc\0", 6));

    STRING binary;
    binary.Append(std::string("\0\1", 2).c_str(), 2);
    EXPECT_EQ(Bytes(binary), std::string("\0\1", 2));
    ExpectReport(NOREPORT, "append");
}

TEST_F(StringTest, ChangesInPlace)
{
    struct CASE {
        const char *name;
        std::string before;
        std::function<void(STRING &)> change;
        std::string after;
        const char *report;
    };
    const CASE cases[] = {
        {"Truncate shorter", "abcdef", [](STRING &s) { s.Truncate(2); }, "ab", NOREPORT},
        {"Truncate longer", "ab", [](STRING &s) { s.Truncate(5); }, "ab", NOREPORT},
        {"Truncate negative", "ab", [](STRING &s) { s.Truncate(-1); }, "ab", "newlength>=0"},
        {"CutLeft", "abcdef", [](STRING &s) { s.CutLeft(2); }, "cdef", NOREPORT},
        {"CutLeft all", "abc", [](STRING &s) { s.CutLeft(9); }, "", NOREPORT},
        {"CutLeft negative", "abc", [](STRING &s) { s.CutLeft(-1); }, "abc", "howmany>=0"},
        {"CutRight", "abcdef", [](STRING &s) { s.CutRight(2); }, "abcd", NOREPORT},
        {"CutRight all", "abc", [](STRING &s) { s.CutRight(3); }, "", NOREPORT},
        {"CutRight negative", "abc", [](STRING &s) { s.CutRight(-2); }, "abc", "howmany>=0"},
        {"InsertChars", "abc", [](STRING &s) { s.InsertChars(2, 1, '-'); }, "a--bc", NOREPORT},
        {"InsertChars at end", "abc", [](STRING &s) { s.InsertChars(2, 3, '-'); }, "abc", NOREPORT},
        {"InsertChars negative pos", "abc", [](STRING &s) { s.InsertChars(2, -1, '-'); }, "abc", NOREPORT},
        {"InsertChars negative", "abc", [](STRING &s) { s.InsertChars(-1, 0, '-'); }, "abc", "howmany>=0"},
        {"InsertChars growing", "abc", [](STRING &s) { s.InsertChars(200, 0, '.'); }, std::string(200, '.') + "abc",
         NOREPORT},
        {"Insert", "abc", [](STRING &s) { s.Insert("XY", 1); }, "aXYbc", NOREPORT},
        {"Insert at end", "abc", [](STRING &s) { s.Insert("XY", 3); }, "abcXY", NOREPORT},
        {"Insert past end", "abc", [](STRING &s) { s.Insert("XY", 4); }, "abc", NOREPORT},
        {"Insert negative pos", "abc", [](STRING &s) { s.Insert("XY", -1); }, "abc", NOREPORT},
        {"Insert own block", "abc", [](STRING &s) { s.Insert(s.Buffer, 1); }, "abc", "text!=this->Buffer"},
        {"Insert own tail", "abc", [](STRING &s) { s.Insert(s.Buffer + 1, 0); }, "bcabc", NOREPORT},
        {"Strip both", "  x  ", [](STRING &s) { s.Strip('B', " \t"); }, "x", NOREPORT},
        {"Strip right to empty", "   ", [](STRING &s) { s.Strip('R', " "); }, "", NOREPORT},
        {"Strip left", "\t a ", [](STRING &s) { s.Strip('l', " \t"); }, "a ", NOREPORT},
        {"Strip right", " a \t", [](STRING &s) { s.Strip('r', " \t"); }, " a", NOREPORT},
        {"Strip bad letter", " a ", [](STRING &s) { s.Strip('Q', " "); }, " a ", "how=='L' || how=='R' || how=='B'"},
        {"ToUpper", "abc-xyz\xe9", [](STRING &s) { s.ToUpper(); }, "ABC-XYZ\xe9", NOREPORT},
        {"Replace grows", "aaa", [](STRING &s) { s.Replace("a", "aa", 1); }, "aaaaaa", NOREPORT},
        {"Replace longer key first", "$PROGRAM is $PROG", [](STRING &s) { s.Replace("$PROGRAM", "Edit", 1); },
         "Edit is $PROG", NOREPORT},
        {"Replace same", "abc", [](STRING &s) { s.Replace("b", "b", 1); }, "abc", NOREPORT},
        {"Replace empty from", "abc", [](STRING &s) { s.Replace("", "x", 1); }, "abc", NOREPORT},
        {"Replace by nothing", "abcabc", [](STRING &s) { s.Replace("abc", "", 1); }, "", NOREPORT},
        {"Replace case-blind", "aXbxc", [](STRING &s) { s.Replace("x", "-", 0); }, "a-b-c", NOREPORT},
        {"Replace exact case", "aXbxc", [](STRING &s) { s.Replace("x", "-", 1); }, "aXb-c", NOREPORT},
        {"Replace NULL to", "a$Pb", [](STRING &s) { s.Replace("$P", nullptr, 1); }, "a<NULL>b", NOREPORT},
        {"Replace by own text", "xy", [](STRING &s) { s.Replace("x", s.Buffer, 1); }, "xyy", NOREPORT},
        {"Replace across growth", Repeat("a.", 30), [](STRING &s) { s.Replace("a", "bbbb", 1); }, Repeat("bbbb.", 30),
         NOREPORT},
    };
    for (const CASE &c : cases) {
        reports.clear();
        STRING s = FromBytes(c.before);
        c.change(s);
        EXPECT_EQ(Bytes(s), c.after) << c.name;
        EXPECT_EQ(s.Buffer[s.StrLen], 0) << c.name;
        ExpectReport(c.report, c.name);
    }

    reports.clear();
    STRING null;
    null.Truncate(0).CutLeft(3).CutRight(3).InsertChars(2, 0, 'x').Strip('B', " ").ToUpper();
    null.Replace("a", "b", 1);
    EXPECT_TRUE(null.IsNull());
    null.Insert("abc", 0);
    EXPECT_EQ(Bytes(null), "abc");
    ExpectReport(NOREPORT, "null string");
}

TEST_F(StringTest, Format)
{
    struct CASE {
        int length;
        bool append;
        int stored;
        const char *report;
    };
    const CASE cases[] = {
        {2046, false, 2046, NOREPORT},
        {2047, false, 2046, "rc<sizeof(buf)-1"},
        {100000, false, 2046, "rc<sizeof(buf)-1"},
        {4094, true, 4094, NOREPORT},
        {4095, true, 4094, "rc<sizeof(buf)-1"},
    };
    for (const CASE &c : cases) {
        reports.clear();
        std::string text(static_cast<size_t>(c.length), 'f');
        STRING s;
        int rc = c.append ? s.AppendFormat("%s", text.c_str()) : s.Format("%s", text.c_str());
        EXPECT_EQ(rc, c.length);
        EXPECT_EQ(Bytes(s), std::string(static_cast<size_t>(c.stored), 'f')) << c.length;
        ExpectReport(c.report, "format");
    }

    reports.clear();
    STRING s(256);
    EXPECT_EQ(s.Format("%d-%s", 42, "x"), 4);
    EXPECT_EQ(Bytes(s), "42-x");
    EXPECT_EQ(s.BufLen, 256);
    EXPECT_EQ(s.AppendFormat("%c%c", 'y', 0), 2);
    EXPECT_EQ(Bytes(s), std::string("42-xy\0", 6));
    ExpectReport(NOREPORT, "format");
}

TEST_F(StringTest, EscapeRoundTrip)
{
    struct CASE {
        std::string raw;
        const char *extra;
        std::string escaped;
    };
    const CASE cases[] = {
        {"a=b{c}", "={}", "a\\x3db\\x7bc\\x7d"},
        {"\xc8", "={}", "\\xc8"},
        {std::string("\\\0\r\n\t\x1a", 6), "", "\\\\\\0\\r\\n\\t\\z"},
        {"\x01\x7f\x80 ~", nullptr, "\\x01\x7f\\x80 ~"},
        {"", "=", ""},
    };
    for (const CASE &c : cases) {
        STRING raw = FromBytes(c.raw);
        STRING escaped = raw.Escape(c.extra);
        EXPECT_EQ(Bytes(escaped), c.escaped);
        EXPECT_FALSE(escaped.IsNull());
        EXPECT_EQ(Bytes(escaped.Unescape(0)), c.raw);
    }
    std::string all;
    for (int i = 0; i < 256; i++)
        all += static_cast<char>(i);
    STRING every = FromBytes(all + all);
    EXPECT_EQ(Bytes(every.Escape("={}").Unescape(0)), all + all);
    ExpectReport(NOREPORT, "escape");
}

TEST_F(StringTest, UnescapeOfBrokenEscapes)
{
    struct CASE {
        std::string text;
        int tolerant;
        std::string result;
        std::vector<std::string> conds;
    };
    const CASE cases[] = {
        {"\\q", 1, "\\q", {}},
        {"\\q", 0, "q", {"FALSE"}},
        {"a\\X3d", 1, "a\\X3d", {}},
        {"\\xC8", 0, "\xc8", {}},
        {"\\xg1", 0, "\\xg1", {"isxdigit(xdigit[0])"}},
        {"ab\\x4", 0, "ab\\x4", {"isxdigit(xdigit[1])"}},
        {"ab\\x", 1, "ab\\x", {"isxdigit(xdigit[0])", "isxdigit(xdigit[1])"}},
        {"ab\\", 1, "ab\\", {}},
        {"ab\\", 0, "ab", {"FALSE"}},
    };
    for (const CASE &c : cases) {
        reports.clear();
        STRING s = FromBytes(c.text);
        EXPECT_EQ(Bytes(s.Unescape(c.tolerant)), c.result) << c.text;
        ASSERT_EQ(reports.size(), c.conds.size()) << c.text;
        for (size_t i = 0; i < c.conds.size(); i++)
            EXPECT_EQ(reports[i].cond, c.conds[i]) << c.text;
    }
    reports.clear();
    STRING("x\\qy").Unescape(0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].info, "x\\qy");
}

TEST_F(StringTest, HexAndBase64)
{
    EXPECT_TRUE(STRING("").ToHex().IsNull());
    EXPECT_TRUE(STRING().ToHex().IsNull());
    EXPECT_EQ(Bytes(FromBytes(std::string("\0\xff\x1a", 3)).ToHex()), "00ff1a");

    struct CASE {
        const char *raw;
        const char *encoded;
    };
    const CASE cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const CASE &c : cases) {
        STRING encoded = STRING(c.raw).ToBase64(0);
        EXPECT_FALSE(encoded.IsNull());
        EXPECT_EQ(Bytes(encoded), c.encoded);
        EXPECT_EQ(Bytes(encoded.FromBase64()), c.raw);
    }

    struct LINES {
        int bytes;
        std::vector<int> lineLengths;
    };
    const LINES lines[] = {{0, {}}, {1, {4}}, {57, {76}}, {58, {76, 4}}, {114, {76, 76}}, {115, {76, 76, 4}}};
    for (const LINES &l : lines) {
        std::string raw;
        for (int i = 0; i < l.bytes; i++)
            raw += static_cast<char>(i * 37);
        STRING encoded = FromBytes(raw).ToBase64(1);
        std::string expected;
        std::string text = Bytes(encoded);
        size_t at = 0;
        for (int len : l.lineLengths) {
            size_t eol = text.find("\r\n", at);
            ASSERT_NE(eol, std::string::npos) << l.bytes;
            EXPECT_EQ(static_cast<int>(eol - at), len) << l.bytes;
            at = eol + 2;
        }
        EXPECT_EQ(at, text.size()) << l.bytes;
        EXPECT_EQ(Bytes(encoded.FromBase64()), raw) << l.bytes;
    }

    struct DECODE {
        const char *input;
        const char *output;
    };
    const DECODE decoded[] = {
        {"QQ==", "A"},
        {" Q Q\r\n= = ", "A"},
        {"Zm9v\r\nYmFy", "foobar"},
        {"Zm9vYg", "foo"},
        {"QQ==Zm9v", "A"},
        {"Zm8=Zm9v", "fo"},
        {"!!", ""},
    };
    for (const DECODE &c : decoded)
        EXPECT_EQ(Bytes(STRING(c.input).FromBase64()), c.output) << c.input;

    std::string all;
    for (int i = 0; i < 256 * 3 + 1; i++)
        all += static_cast<char>(i * 7);
    EXPECT_EQ(Bytes(FromBytes(all).ToBase64(1).FromBase64()), all);
    ExpectReport(NOREPORT, "codecs");
}

TEST(StringHelpers, HexDigit)
{
    for (int c = 0; c < 256; c++) {
        char ch = static_cast<char>(c);
        int want = -1;
        if (c >= '0' && c <= '9')
            want = c - '0';
        else if (c >= 'a' && c <= 'f')
            want = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            want = c - 'A' + 10;
        EXPECT_EQ(HexDigit(ch), want) << c;
    }
}

TEST_F(StringTest, NullGuardFollowsTheEnvironment)
{
    struct CASE {
        const char *setting;
        bool returnsNull;
        bool reports;
    };
    const CASE cases[] = {
        {nullptr, false, false},
        {"3", true, true},
        {"2", false, false},
        {"1", true, false},
        {"0", false, false},
    };
    for (const CASE &c : cases) {
        reports.clear();
        SetFailOnNull(c.setting);
        const char *r = NullGuard(nullptr, "atoi");
        std::string context = c.setting ? c.setting : "unset";
        if (c.returnsNull)
            EXPECT_EQ(r, nullptr) << context;
        else
            EXPECT_STREQ(r, "<NULL>") << context;
        if (c.reports) {
            ASSERT_EQ(reports.size(), 1u) << context;
            EXPECT_EQ(reports[0].cond, "p!=NULL");
            EXPECT_EQ(reports[0].info, "atoi");
        } else {
            EXPECT_TRUE(reports.empty()) << context;
        }
    }

    // The last value seen stays in force once the variable is gone.
    reports.clear();
    SetFailOnNull("3");
    NullGuard(nullptr, nullptr);
    SetFailOnNull(nullptr);
    EXPECT_EQ(NullGuard(nullptr, "later"), nullptr);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].info, "<none>");
    EXPECT_EQ(reports[1].info, "later");

    // With NULL results, the guarded operations still touch nothing they should not.
    STRING s("ab"), null;
    EXPECT_EQ(Bytes(s || static_cast<const char *>(nullptr)), "ab");
    s.Append(static_cast<const char *>(nullptr));
    s.Replace("a", nullptr, 1);
    EXPECT_EQ(Bytes(s), "b");
    EXPECT_EQ(null.Pos("a"), -1);
    EXPECT_EQ(StrICmp(nullptr, "x", 0), 1);

    // Only a NULL makes the guard look at the variable again.
    SetFailOnNull("0");
    reports.clear();
    const char *text = "kept";
    EXPECT_EQ(NullGuard(text, "x"), text);
    EXPECT_STREQ(NullGuard(nullptr, "x"), "<NULL>");
    SetFailOnNull(nullptr);
    ExpectReport(NOREPORT, "reset");
}

TEST_F(StringTest, StrICmp)
{
    struct CASE {
        const char *a;
        const char *b;
        int nullaware;
        int sign;
    };
    const CASE cases[] = {
        {"abc", "ABC", 0, 0}, {"abc", "ABD", 0, -1}, {"b", "A", 0, 1}, {"ab", "abc", 1, -1},
        {"[", "a", 0, -1}, {nullptr, "x", 1, 1}, {"x", nullptr, 1, 1}, {nullptr, nullptr, 1, 0},
        {nullptr, "<null>", 0, 0}, {nullptr, nullptr, 0, 0},
    };
    for (const CASE &c : cases) {
        int r = StrICmp(c.a, c.b, c.nullaware);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << (c.a ? c.a : "NULL") << " / " << (c.b ? c.b : "NULL");
    }
    ExpectReport(NOREPORT, "stricmp");
}

TEST_F(StringTest, SaveAndLoadRoundTrip)
{
    std::string file = TempFile("roundtrip.bin");
    std::string pattern;
    for (int i = 0; i < 256; i++)
        pattern += static_cast<char>(i);
    for (int size : {0, 1, 300, 8191, 8192, 8193, 20000}) {
        std::string raw;
        while (static_cast<int>(raw.size()) < size)
            raw += pattern;
        raw.resize(static_cast<size_t>(size));
        ASSERT_TRUE(FromBytes(raw).Save(file.c_str(), "wb")) << size;
        STRING back("old");
        ASSERT_TRUE(back.Load(file.c_str(), "rb")) << size;
        EXPECT_FALSE(back.IsNull());
        EXPECT_EQ(Bytes(back), raw) << size;
    }

    STRING text("line 1\nline 2\n");
    ASSERT_TRUE(text.Save(file.c_str(), "w"));
    STRING back;
    ASSERT_TRUE(back.Load(file.c_str(), "r"));
    EXPECT_EQ(Bytes(back), "line 1\nline 2\n");

    STRING null;
    ASSERT_TRUE(null.Save(file.c_str(), "wb"));
    ASSERT_TRUE(back.Load(file.c_str(), "rb"));
    EXPECT_EQ(back.StrLen, 0);
    EXPECT_FALSE(back.IsNull());
    remove(file.c_str());

    STRING kept("kept");
    EXPECT_FALSE(kept.Load(file.c_str(), "rb"));
    EXPECT_EQ(Bytes(kept), "kept");
    EXPECT_FALSE(kept.Save((testing::TempDir() + "no-such-dir/x/y.txt").c_str(), "wb"));
    ExpectReport(NOREPORT, "files");
}

#ifndef _WIN32
// A disk that fills up while saving: the save fails instead of reporting a cut file.
TEST_F(StringTest, SaveToAFullDiskFails)
{
    EXPECT_FALSE(STRING("x").Save("/dev/full", "wb"));
    EXPECT_FALSE(STRING(std::string(100000, 'x').c_str()).Save("/dev/full", "wb"));
    EXPECT_TRUE(STRING().Save("/dev/full", "wb"));  // nothing to write
}
#endif

#ifdef _WIN32
TEST_F(StringTest, SaveAndLoadDenySharing)
{
    std::string file = TempFile("shared.txt");
    ASSERT_TRUE(STRING("data").Save(file.c_str(), "wb"));

    // Load denies writing to others, so a file open for writing elsewhere is refused.
    FILE *writer = fopen(file.c_str(), "ab");
    ASSERT_NE(writer, nullptr);
    STRING s("kept");
    EXPECT_FALSE(s.Load(file.c_str(), "rb"));
    EXPECT_EQ(Bytes(s), "kept");
    fclose(writer);

    // Save denies reading too, so a reader elsewhere makes it fail.
    FILE *reader = fopen(file.c_str(), "rb");
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(STRING("new").Save(file.c_str(), "wb"));
    EXPECT_TRUE(s.Load(file.c_str(), "rb"));
    EXPECT_EQ(Bytes(s), "data");
    fclose(reader);
    remove(file.c_str());
}
#endif

}  // namespace
