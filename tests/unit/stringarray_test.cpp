#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

#include "corvid/base/stringarray.h"
#include "report_capture.h"

namespace {

std::string S(const STRING &s)
{
    return s.IsNull() ? "<null>" : std::string(s.Buffer, s.StrLen);
}

STRING Bytes(const std::string &b)
{
    STRING s;
    s.Make(static_cast<int>(b.size()), b.data());
    return s;
}

// One entry as "key=value", with "(bin)" for binary values.
std::vector<std::string> Entries(STRINGARRAY &t)
{
    std::vector<std::string> v;
    EXPECT_EQ(t.Keys.Count(), t.Values.Count());
    for (int i = 0; i < t.Keys.Count(); i++) {
        const STRING &value = *t.Values.Get(i);
        v.push_back(S(*t.Keys.Get(i)) + "=" + S(value) + ((value.Flags & STRINGFLAG_BINARY) ? "(bin)" : ""));
    }
    return v;
}

std::string Describe(STRINGARRAY &t)
{
    std::string d = "Handle=" + std::to_string(t.Handle) + " Key=" + S(t.Key) +
                    ((t.Key.Flags & STRINGFLAG_BINARY) ? "(bin)" : "") + "\n";
    for (const std::string &e : Entries(t))
        d += e + "\n";
    return d;
}

std::string TempFile(const char *name)
{
    return testing::TempDir() + "stringarray_" + name;
}

void WriteBytes(const std::string &path, const std::string &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

std::string ReadBytes(const std::string &path)
{
    std::string b;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return "<missing>";
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        b.append(buf, n);
    fclose(f);
    return b;
}

// Saves t, loads the file into a fresh table and returns the file's bytes.
std::string SaveAndLoad(STRINGARRAY &t, STRINGARRAY &back)
{
    std::string path = TempFile("roundtrip.cfg");
    EXPECT_TRUE(t.SaveFile(path.c_str()));
    EXPECT_TRUE(back.LoadFile(path.c_str()));
    std::string bytes = ReadBytes(path);
    remove(path.c_str());
    return bytes;
}

}  // namespace

TEST(StringArray, LoadsFilesSortedAndSavesWithCrLf)
{
    struct Case {
        const char *what;
        std::string file;
        std::vector<std::string> entries;
        std::string saved;
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {"sorted without regard to case", "b=2\r\nA=1\r\nc=3\r\n", {"A=1", "b=2", "c=3"}, "A=1\r\nb=2\r\nc=3\r\n", {}},
        {"LF only and no final line end", "b=2\nA=1", {"A=1", "b=2"}, "A=1\r\nb=2\r\n", {}},
        {"equals signs inside the value", "expr=a=b\r\n", {"expr=a=b"}, "expr=a\\x3db\r\n", {}},
        {"escaped line break", "v=one\\ntwo\r\n", {"v=one\ntwo"}, "v=one\\ntwo\r\n", {}},
        {"binary value", "bin=={{AAEC}}\r\n", {std::string("bin=\0\1\2(bin)", 12)}, "bin=={{AAEC}}\r\n", {}},
        {"handle and key", "#Handle=7\r\n#key=abc\r\n", {}, "#Handle=7\r\n#Key=abc\r\n", {}},
        {"duplicates in file order", "name=one\r\nx=1\r\nNAME=two\r\n", {"name=one", "NAME=two", "x=1"},
         "name=one\r\nNAME=two\r\nx=1\r\n", {}},
        {"empty file", "", {}, "", {}},
        {"blank lines only", "\r\n\r\n\n", {}, "", {}},
        {"line without equals sign", "; note\r\n;note=x\r\n", {";note=x"}, ";note=x\r\n", {"item.Find(\"=\")|; note"}},
        {"blanks belong to key and value", " k = v \r\n", {" k = v "}, " k = v \r\n", {}},
        {"empty key and value", "=\r\nk=\r\n", {"=", "k="}, "=\r\nk=\r\n", {}},
        {"single backslash", "path=C:\\Temp\r\n", {"path=C:Temp"}, "path=C:Temp\r\n", {"FALSE|C:\\Temp"}},
        {"doubled backslash", "path=C:\\\\Temp\r\n", {"path=C:\\Temp"}, "path=C:\\\\Temp\r\n", {}},
        {"Ctrl-Z ends the file", "a=1\r\n\x1a" "b=2\r\n", {"a=1"}, "a=1\r\n", {}},
        {"not binary without closing braces", "t=={{AAEC}\r\n", {"t=={{AAEC}"}, "t=\\x3d\\x7b\\x7bAAEC\\x7d\r\n", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ReportCapture reports;
        std::string path = TempFile("load.cfg");
        WriteBytes(path, c.file);
        STRINGARRAY t;
        ASSERT_TRUE(t.LoadFile(path.c_str()));
        EXPECT_EQ(Entries(t), c.entries);
        EXPECT_EQ(reports.Summary(), c.reports);
        ASSERT_TRUE(t.SaveFile(path.c_str()));
        EXPECT_EQ(ReadBytes(path), c.saved);
        remove(path.c_str());
    }
}

TEST(StringArray, HandleAndKeyLines)
{
    STRINGARRAY t(STRING("#Handle=7\n#key=abc\nz=1\n"));
    EXPECT_EQ(t.Handle, 7);
    EXPECT_EQ(S(t.Key), "abc");
    EXPECT_EQ(t.Keys.Count(), 1);
    EXPECT_EQ(S(t.ToText()), "#Handle=7\n#Key=abc\nz=1\n");

    STRINGARRAY plain;
    EXPECT_EQ(plain.Handle, 0);
    EXPECT_TRUE(plain.Key.IsNull());
    EXPECT_EQ(S(plain.ToText()), "");
    plain.Key = "";
    plain.Handle = -12;
    EXPECT_EQ(S(plain.ToText()), "#Handle=-12\n#Key=\n");
}

TEST(StringArray, GetFindsOrCreatesAtTheSortedPlace)
{
    STRINGARRAY t(STRING("b=2\nA=1\nc=3\n"));
    EXPECT_EQ(S(*t.Get("a")), "1");
    STRING *x = t.Get("x");
    EXPECT_TRUE(x->IsNull());
    EXPECT_EQ(Entries(t), (std::vector<std::string>{"A=1", "b=2", "c=3", "x=<null>"}));
    STRING *bb = t.Get("BB");
    *bb = "new";
    EXPECT_EQ(Entries(t), (std::vector<std::string>{"A=1", "b=2", "BB=new", "c=3", "x=<null>"}));
    EXPECT_EQ(t.Get("bb"), bb);
    EXPECT_EQ(S(t.ToText()), "A=1\nb=2\nBB=new\nc=3\nx=\n");
}

TEST(StringArray, IndexOfHasKeyDeleteKey)
{
    STRINGARRAY t(STRING("name=one\nb=2\nNAME=two\n"));
    struct Case {
        const char *key;
        int index;
    };
    const Case cases[] = {{"b", 0}, {"B", 0}, {"name", 1}, {"Name", 1}, {"a", -1}, {"zz", -1}, {"", -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(t.IndexOf(c.key), c.index);
        EXPECT_EQ(t.HasKey(c.key), c.index != -1);
    }
    EXPECT_EQ(t.Keys.Count(), 3);
    EXPECT_EQ(S(*t.Get("name")), "one");
    EXPECT_TRUE(t.DeleteKey("NaMe"));
    EXPECT_EQ(S(*t.Get("name")), "two");
    EXPECT_TRUE(t.DeleteKey("name"));
    EXPECT_FALSE(t.DeleteKey("name"));
    EXPECT_FALSE(t.DeleteKey(nullptr));
    EXPECT_EQ(Entries(t), (std::vector<std::string>{"b=2"}));
}

TEST(StringArray, LockTableReportsButCreates)
{
    ReportCapture reports;
    STRINGARRAY t(STRING("a=1\n"));
    t.LockTable = 1;
    EXPECT_EQ(S(*t.Get("A")), "1");
    EXPECT_TRUE(reports.Summary().empty());
    EXPECT_TRUE(t.Get("missing")->IsNull());
    EXPECT_EQ(reports.Summary(), (std::vector<std::string>{"!this->LockTable|missing"}));
    EXPECT_TRUE(t.HasKey("missing"));

    std::string path = TempFile("lock.cfg");
    WriteBytes(path, "b=2\r\n");
    ASSERT_TRUE(t.LoadFile(path.c_str()));
    EXPECT_EQ(t.LockTable, 0);
    remove(path.c_str());
}

TEST(StringArray, KeysNoLineCanCarryAreRefused)
{
    const char *bad[] = {"a=b", "=", "two\nlines", "end\x1a", "#Handle", "#handle", "#KEY"};
    for (const char *key : bad) {
        SCOPED_TRACE(key);
        ReportCapture reports;
        STRINGARRAY t(STRING("a=1\n"));
        STRING *v = t.Get(key);
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(v->IsNull());
        *v = "ignored";
        EXPECT_TRUE(t.Get(key)->IsNull());
        EXPECT_EQ(reports.Summary(), (std::vector<std::string>{std::string("KeyFitsText(key)|") + key,
                                                               std::string("KeyFitsText(key)|") + key}));
        EXPECT_EQ(Entries(t), (std::vector<std::string>{"a=1"}));
        EXPECT_EQ(t.Handle, 0);
        EXPECT_TRUE(t.Key.IsNull());
    }
    const char *good[] = {"", " ", "#Handle2", "#Keys", "a\rb", "\xff\x80", "C:\\x", "[sect]", "a{b}"};
    for (const char *key : good)
        EXPECT_TRUE(KeyFitsText(key)) << key;
}

// Values and keys that a text-mode line file could lose, through a real file and back.
TEST(StringArray, HazardousContentSurvivesSaveAndLoad)
{
    std::string every;
    for (int b = 0; b < 256; b++)
        every += static_cast<char>(b);
    struct Case {
        const char *what;
        std::string key;
        std::string value;
        bool binary;
    };
    const Case cases[] = {
        {"CR", "k", "a\rb\r", false},
        {"CR LF", "k", "a\r\nb", false},
        {"LF", "k", "\n", false},
        {"Ctrl-Z", "k", "a\x1a" "b", false},
        {"NUL", "k", std::string("a\0b", 3), false},
        {"every byte", "k", every, false},
        {"every byte binary", "k", every, true},
        {"empty binary", "k", "", true},
        {"looks binary", "k", "={{AAEC}}", false},
        {"braces", "k", "{{}}", false},
        {"escape text", "k", "\\x41\\n", false},
        {"blanks", "k", "  ", false},
        {"long", "k", std::string(100000, 'z'), false},
        {"key with CR", "a\rb", "v", false},
        {"key with blanks and braces", " {k} ", "v", false},
        {"empty key", "", "v", false},
        {"key with high bytes", "\xe4\xf6", "v", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ReportCapture reports;
        STRINGARRAY t;
        STRING *v = t.Get(c.key.c_str());
        *v = Bytes(c.value);
        if (c.binary)
            v->Flags |= STRINGFLAG_BINARY;
        STRINGARRAY back;
        std::string file = SaveAndLoad(t, back);
        EXPECT_EQ(Describe(back), Describe(t));
        EXPECT_TRUE(reports.Summary().empty());
        for (char ch : file)
            EXPECT_NE(ch, '\x1a');
    }
}

TEST(StringArray, KeyLineSurvivesSaveAndLoad)
{
    const std::string keys[] = {"abc", "a\\b", "two\nlines", "x\x1ay", "={{AAEC}}", "a=b", "", std::string("n\0l", 3)};
    for (const std::string &key : keys) {
        SCOPED_TRACE(key);
        ReportCapture reports;
        STRINGARRAY t;
        t.Key = Bytes(key);
        t.Handle = 42;
        *t.Get("a") = "1";
        STRINGARRAY back;
        SaveAndLoad(t, back);
        EXPECT_EQ(Describe(back), Describe(t));
        EXPECT_TRUE(reports.Summary().empty());
    }
    STRINGARRAY t;
    t.Key = "plain";
    EXPECT_EQ(S(t.ToText()), "#Key=plain\n");
}

TEST(StringArray, NullValuesComeBackEmpty)
{
    STRINGARRAY t;
    t.Get("x");
    *t.Get("y") = "";
    STRINGARRAY back;
    EXPECT_EQ(SaveAndLoad(t, back), "x=\r\ny=\r\n");
    EXPECT_EQ(Entries(back), (std::vector<std::string>{"x=", "y="}));
    EXPECT_FALSE(back.Get("x")->IsNull());
}

TEST(StringArray, FilesThatCannotBeOpened)
{
    STRINGARRAY t(STRING("a=1\n#Handle=3\n"));
    t.LockTable = 1;
    std::string missing = TempFile("no_such_file.cfg");
    remove(missing.c_str());
    EXPECT_FALSE(t.LoadFile(missing.c_str()));
    EXPECT_EQ(Entries(t), (std::vector<std::string>{"a=1"}));
    EXPECT_EQ(t.Handle, 3);
    EXPECT_EQ(t.LockTable, 1);
    std::string nodir = TempFile("no_such_dir/x.cfg");
    EXPECT_FALSE(t.SaveFile(nodir.c_str()));
}

TEST(StringArray, LoadFileReplacesTheWholeTable)
{
    STRINGARRAY t(STRING("#Handle=3\n#Key=k\nold=1\n"));
    std::string path = TempFile("replace.cfg");
    WriteBytes(path, "new=2\r\n");
    ASSERT_TRUE(t.LoadFile(path.c_str()));
    EXPECT_EQ(Describe(t), "Handle=0 Key=<null>\nnew=2\n");
    remove(path.c_str());
}

TEST(StringArray, SortIsStable)
{
    STRINGARRAY t(STRING("b=1\nB=2\na=3\nb=4\nA=5\n_=6\n"));
    EXPECT_EQ(Entries(t), (std::vector<std::string>{"_=6", "a=3", "A=5", "b=1", "B=2", "b=4"}));
    t.SortKeys();
    EXPECT_EQ(Entries(t), (std::vector<std::string>{"_=6", "a=3", "A=5", "b=1", "B=2", "b=4"}));
}

TEST(StringArray, SortMatchesAStableSortOfTheFileOrder)
{
    std::mt19937 rng(7);
    for (int n : {0, 1, 2, 3, 17, 200}) {
        SCOPED_TRACE(n);
        std::vector<std::pair<std::string, int>> lines;
        std::string text;
        for (int i = 0; i < n; i++) {
            std::string key;
            for (int len = 1 + static_cast<int>(rng() % 3); len > 0; len--)
                key += "aAbB_["[rng() % 6];
            lines.push_back({key, i});
            text += key + "=" + std::to_string(i) + "\n";
        }
        std::stable_sort(lines.begin(), lines.end(), [](const auto &x, const auto &y) {
            return StrICmp(x.first.c_str(), y.first.c_str(), 0) < 0;
        });
        std::vector<std::string> expect;
        for (const auto &l : lines)
            expect.push_back(l.first + "=" + std::to_string(l.second));
        STRINGARRAY t{STRING(text.c_str())};
        EXPECT_EQ(Entries(t), expect);
    }
}

// Lookups in a table with case variants and repeated keys give what a scan from the top
// gives: the first entry of the key; a missing key is created in front of the first greater one.
TEST(StringArray, LookupsFindTheFirstEntryOfTheirKey)
{
    std::mt19937 rng(11);
    std::string text;
    for (int i = 0; i < 300; i++) {
        std::string key;
        for (int len = 1 + static_cast<int>(rng() % 3); len > 0; len--)
            key += "aAbBc_"[rng() % 6];
        text += key + "=" + std::to_string(i) + "\n";
    }
    STRINGARRAY t{STRING(text.c_str())};
    auto scan = [&t](const std::string &key, bool equal) {
        for (int i = 0; i < t.Keys.Count(); i++) {
            int rc = StrICmp(t.Keys.Get(i)->Buffer, key.c_str(), 0);
            if (rc == 0 || (!equal && rc > 0))
                return i;
        }
        return equal ? -1 : t.Keys.Count();
    };
    for (const char *probe : {"a", "A", "ab", "BA", "c", "cc", "_", "_a", "aaa", "cab", "d", "", "0", "~"}) {
        SCOPED_TRACE(probe);
        int first = scan(probe, true);
        EXPECT_EQ(t.IndexOf(probe), first);
        if (first >= 0) {
            EXPECT_EQ(t.Get(probe), t.Values.Get(first));
            continue;
        }
        int place = scan(probe, false);
        int count = t.Keys.Count();
        STRING *made = t.Get(probe);
        EXPECT_EQ(made, t.Values.Get(place));
        EXPECT_EQ(t.Keys.Count(), count + 1);
        EXPECT_EQ(S(*t.Keys.Get(place)), probe);
    }
    for (int i = 1; i < t.Keys.Count(); i++)
        EXPECT_LE(StrICmp(t.Keys.Get(i - 1)->Buffer, t.Keys.Get(i)->Buffer, 0), 0);
    int first = scan("ab", true);
    ASSERT_GE(first, 0);
    std::string next = S(*t.Values.Get(first + 1));
    bool twice = StrICmp(t.Keys.Get(first + 1)->Buffer, "ab", 0) == 0;
    EXPECT_TRUE(t.DeleteKey("AB"));
    if (twice) {
        EXPECT_EQ(S(*t.Get("ab")), next);
    }
}

// Random tables built the way programs build them, through a file and through text.
TEST(StringArray, RandomTablesRoundTrip)
{
    std::mt19937 rng(20261220);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const std::string keychars = "abcABC_#. -{}\\\r\xe9";
    for (int round = 0; round < 150; round++) {
        SCOPED_TRACE(round);
        ReportCapture reports;
        STRINGARRAY t;
        int entries = pick(30);
        for (int e = 0; e < entries; e++) {
            std::string key;
            for (int n = pick(6); n > 0; n--)
                key += keychars[pick(static_cast<int>(keychars.size()))];
            STRING *v = t.Get(key.c_str());
            int kind = pick(4);
            if (kind == 0)
                continue;
            std::string value;
            for (int n = pick(kind == 3 ? 300 : 20); n > 0; n--)
                value += static_cast<char>(kind == 1 ? "={}\\\r\n\x1a x"[pick(9)] : pick(256));
            *v = Bytes(value);
            if (kind == 3)
                v->Flags |= STRINGFLAG_BINARY;
        }
        if (pick(2))
            t.Handle = static_cast<int>(rng());
        if (pick(2)) {
            std::string key;
            for (int n = pick(10); n > 0; n--)
                key += static_cast<char>(pick(256));
            t.Key = Bytes(key);
        }
        // NULL values are written as empty ones.
        for (int i = 0; i < t.Values.Count(); i++)
            t.Values.Get(i)->NotNull();

        STRINGARRAY back;
        SaveAndLoad(t, back);
        EXPECT_EQ(Describe(back), Describe(t));
        STRINGARRAY fromtext(t.ToText());
        EXPECT_EQ(Describe(fromtext), Describe(t));
        EXPECT_TRUE(reports.Summary().empty());
    }
}

TEST(StringArray, ConcurrentGetsOfDifferentKeys)
{
    const int threads = 6, each = 150;
    STRINGARRAY t;
    std::vector<std::thread> pool;
    for (int th = 0; th < threads; th++) {
        pool.emplace_back([&t, th] {
            for (int i = 0; i < each; i++) {
                std::string key = "k" + std::to_string(i) + "_" + std::to_string(th);
                *t.Get(key.c_str()) = key.c_str();
            }
        });
    }
    for (std::thread &p : pool)
        p.join();
    ASSERT_EQ(t.Keys.Count(), threads * each);
    ASSERT_EQ(t.Values.Count(), threads * each);
    for (int i = 0; i < t.Keys.Count(); i++) {
        EXPECT_EQ(S(*t.Keys.Get(i)), S(*t.Values.Get(i)));
        if (i > 0) {
            EXPECT_LT(StrICmp(t.Keys.Get(i - 1)->Buffer, t.Keys.Get(i)->Buffer, 0), 0);
        }
    }
}

TEST(StringArray, AFailedSaveLeavesTheOldFile)
{
    std::string path = TempFile("keep.cfg");
    std::string temp = path + ".tmp";
    WriteBytes(path, "old=1\r\n");
    STRINGARRAY t(STRING("new=2\n"));

    // Something else holds the temporary file's name.
    ASSERT_TRUE(std::filesystem::create_directory(temp));
    EXPECT_FALSE(t.SaveFile(path.c_str()));
    EXPECT_EQ(ReadBytes(path), "old=1\r\n");
    EXPECT_TRUE(std::filesystem::is_directory(temp));
    std::filesystem::remove(temp);

#ifndef _WIN32
    // A full disk: the write stops after 64 bytes.
    STRINGARRAY big;
    for (int i = 0; i < 200; i++)
        *big.Get(("key" + std::to_string(i)).c_str()) = "a value long enough to need more than one buffer";
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 64;
    void (*oldsig)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    BOOL saved = big.SaveFile(path.c_str());
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldsig);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadBytes(path), "old=1\r\n");
    EXPECT_EQ(ReadBytes(temp), "<missing>");
#endif

    ASSERT_TRUE(t.SaveFile(path.c_str()));
    EXPECT_EQ(ReadBytes(path), "new=2\r\n");
    EXPECT_EQ(ReadBytes(temp), "<missing>");
    remove(path.c_str());
}
