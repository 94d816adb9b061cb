// The log options, the line format and the assertion report, read back from the files.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>

#ifndef _WIN32
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "corvid/base/arvex.h"
#include "frame_testutil.h"

using namespace frametest;

namespace {

const char PREFIX[] = R"(\[\d{4}\.\d{2}:[0-9a-f]{3}\] )";

unsigned OwnThreadId()
{
#ifdef _WIN32
    return GetCurrentThreadId();
#else
    return (unsigned)syscall(SYS_gettid);
#endif
}

std::string ProgramPath()
{
#ifdef _WIN32
    char buf[MAX_PATH];
    return std::string(buf, GetModuleFileNameA(nullptr, buf, sizeof(buf)));
#else
    return fs::read_symlink("/proc/self/exe").string();
#endif
}

class LogTest : public TempDirTest {};

TEST(LogOptionText, OnlyTheListedOptionsAreTaken)
{
    const char *notoptions[] = {"/LOGITX", "-LOGIT", "LOGIT", "/LOGDEBUGX", "/LOGDB", "/NOASSERTS",
                                "/LOGITCLOSED", "/LOG", "/LOGITKEEPER", "", "/LANG:GER"};
    for (const char *t : notoptions)
        EXPECT_EQ(LogOption(t), 0) << t;
    EXPECT_EQ(LogOption(nullptr), 0);
}

TEST_F(LogTest, FileNameFollowsTheOption)
{
    fs::path absolute = Dir / "abs.log";
    const struct {
        std::string option;
        std::string file;
    } cases[] = {
        {"/LOGIT", "logit.log"},
        {"/logit", "logit.log"},
        {"/LOGIT:", "logit.log"},
        {"/LOGIT:named.log", "named.log"},
        {"/LOGITHARD", "logit.log"},
        {"/LOGITHARD:hard.log", "hard.log"},
        {"/LOGITKEEP", "logit.log"},
        {"/LOGITKEEP:keep.log", "keep.log"},
        {"/LOG:0", "logit.log"},
        {"/LOGIT:" + absolute.string(), absolute.string()},
    };
    for (const auto &c : cases) {
        fs::remove(Dir / c.file);
        ASSERT_EQ(LogOption(c.option.c_str()), 1) << c.option;
        EXPECT_EQ(LogPrintf("written through %s\n", c.option.c_str()), 1);
        LogOption("/LOGITCLOSE");
        std::string text = ReadFile(Dir / c.file);
        EXPECT_NE(text.find("START LOGGING at "), std::string::npos) << c.option;
        EXPECT_NE(text.find("written through " + c.option + "\r\n"), std::string::npos) << c.option;
    }
    EXPECT_EQ(LogPrintf("nowhere\n"), 0);
}

TEST_F(LogTest, UniqueNameCarriesSecondsAndMilliseconds)
{
    ASSERT_EQ(LogOption("/LOGIT:unique"), 1);
    LogOption("/LOGITCLOSE");
    int found = 0;
    for (const auto &e : fs::directory_iterator(Dir)) {
        std::string name = e.path().filename().string();
        EXPECT_TRUE(std::regex_match(name, std::regex(R"(LOGIT_\d+_\d{1,3}\.log)"))) << name;
        found++;
    }
    EXPECT_EQ(found, 1);
}

TEST_F(LogTest, KeepAppendsWithSeparatorAndPlainOpenEmpties)
{
    LogOption("/LOGIT:k.log");
    LogPrintf("first\n");
    LogOption("/LOGITKEEP:k.log");
    LogPrintf("second\n");
    LogOption("/LOGITCLOSE");
    std::vector<std::string> lines = Lines(ReadFile("k.log"));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(std::string(PREFIX) + "first\r")));
    EXPECT_TRUE(std::regex_match(lines[3], std::regex(std::string(PREFIX) + "\r")));
    EXPECT_NE(lines[4].find("START LOGGING at "), std::string::npos);
    EXPECT_TRUE(std::regex_match(lines[6], std::regex(std::string(PREFIX) + "second\r")));

    LogOption("/LOGIT:k.log");
    LogPrintf("third\n");
    LogOption("/LOGITCLOSE");
    std::string text = ReadFile("k.log");
    EXPECT_EQ(text.find("first"), std::string::npos);
    EXPECT_NE(text.find("third"), std::string::npos);
}

TEST_F(LogTest, OpeningAnotherLogClosesTheFirst)
{
    LogOption("/LOGIT:a.log");
    LogPrintf("one\n");
    LogOption("/LOGIT:b.log");
    LogPrintf("two\n");
    LogOption("/LOGITCLOSE");
    EXPECT_NE(ReadFile("a.log").find("one"), std::string::npos);
    EXPECT_EQ(ReadFile("a.log").find("two"), std::string::npos);
    EXPECT_NE(ReadFile("b.log").find("two"), std::string::npos);
}

TEST_F(LogTest, UnopenableFileLeavesLoggingOff)
{
    fs::create_directory(Dir / "adir");
    EXPECT_EQ(LogOption("/LOGIT:adir"), 1);
    EXPECT_EQ(LogPrintf("lost\n"), 0);
}

TEST_F(LogTest, HeaderLinesNameDateTimeAndProgram)
{
    std::string text = Logged([] {});
    std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(std::string(PREFIX) + R"(START LOGGING at \S.* \d\d:\d\d:\d\d\r)")))
        << lines[0];
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[1], m,
                                 std::regex(std::string(PREFIX) +
                                            R"(Running as (.+) (\d+) bytes, \w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4}\r)")))
        << lines[1];
    EXPECT_EQ(m[1].str(), ProgramPath());
    EXPECT_EQ(std::stoull(m[2].str()), fs::file_size(ProgramPath()));
}

TEST_F(LogTest, LineTextsAndLineEnds)
{
    const struct {
        const char *written;
        std::string expected;
    } cases[] = {
        {"plain text\n", "plain text\r\n"},
        {"a\nb\n", "a\nb\r\n"},
        {"no line end", "no line end"},
        {"", ""},
    };
    for (const auto &c : cases) {
        std::string text = Logged([&] {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
            LogPrintf(c.written);
#pragma GCC diagnostic pop
        });
        std::smatch m;
        ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(bytes, [^\n]*\n)")));
        std::string line = m.suffix().str();
        ASSERT_TRUE(std::regex_search(line, std::regex(std::string("^") + PREFIX))) << line;
        EXPECT_EQ(line.substr(14), c.expected) << c.written;
    }
    std::string formatted = Logged([] { LogPrintf("%d-%s %s\n", 5, "x", "100%"); });
    EXPECT_NE(formatted.find("] 5-x 100%\r\n"), std::string::npos);
}

TEST_F(LogTest, PrefixCarriesTheThread)
{
    unsigned ids[2] = {OwnThreadId(), 0};
    std::string text = Logged([&] {
        LogPrintf("main\n");
        std::thread t([&] {
            ids[1] = OwnThreadId();
            LogPrintf("other\n");
        });
        t.join();
    });
    char want[2][32];
    snprintf(want[0], sizeof(want[0]), ":%03x] main\r\n", ids[0] & 0xfff);
    snprintf(want[1], sizeof(want[1]), ":%03x] other\r\n", ids[1] & 0xfff);
    EXPECT_NE(text.find(want[0]), std::string::npos) << text;
    EXPECT_NE(text.find(want[1]), std::string::npos) << text;
}

TEST_F(LogTest, LinesFromManyThreadsStayWhole)
{
    const int threads = 6, lines = 300;
    std::string text = Logged([&] {
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; t++) {
            pool.emplace_back([t] {
                for (int i = 0; i < lines; i++)
                    LogPrintf("thread %d line %d %s\n", t, i, std::string(100 + i % 50, 'a' + t).c_str());
            });
        }
        for (auto &th : pool)
            th.join();
    });
    std::vector<std::string> all = Lines(text);
    ASSERT_EQ(all.size(), 2u + threads * lines);
    std::vector<int> next(threads, 0);
    std::regex line(std::string(PREFIX) + R"(thread (\d) line (\d+) ([a-z]+)\r)");
    for (size_t k = 2; k < all.size(); k++) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(all[k], m, line)) << all[k];
        int t = std::stoi(m[1].str()), i = std::stoi(m[2].str());
        EXPECT_EQ(i, next[t]++);
        EXPECT_EQ(m[3].str(), std::string(100 + i % 50, 'a' + t));
    }
}

TEST_F(LogTest, LongLinesAreCutBelowTheBuffer)
{
    const size_t prefix = 14;
    const struct {
        size_t length;
        bool linefeed;
        size_t written;
        bool crlf;
    } cases[] = {
        {10000, false, 8190, false},
        {8176, true, 8191, true},   // just fits: CR LF ends it
        {8177, true, 8190, false},  // the line feed is cut away
        {8176, false, 8190, false},
    };
    static int reports;
    reports = 0;
    SetAssertHook([](const char *, const char *, int, const char *) { reports++; });
    for (const auto &c : cases) {
        for (int literal = 0; literal < 2; literal++) {
            std::string body(c.length, 'x');
            if (c.linefeed)
                body.back() = '\n';
            std::string text = Logged([&] {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
                if (literal)
                    LogPrintf(body.c_str());
                else
                    LogPrintf("%s", body.c_str());
#pragma GCC diagnostic pop
            });
            size_t start = text.find("bytes, ");
            start = text.find('\n', start) + 1;
            std::string line = text.substr(start);
            EXPECT_EQ(line.size(), c.written) << c.length << " literal " << literal;
            EXPECT_EQ(line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0, c.crlf);
            EXPECT_EQ(line.find_first_not_of('x', prefix), c.crlf ? line.size() - 2 : std::string::npos);
        }
    }
    SetAssertHook(nullptr);
    EXPECT_EQ(reports, 0);
}

TEST(LogLevel, MaskDecidesLevelAndCategory)
{
    const struct {
        int msgno, mask, passes;
    } cases[] = {
        {0, 0, 1},     {1, 0, 0},     {2, 2, 1},     {12, 2, 0},    {7, 12, 1},    {12, 12, 1},
        {15, 15, 1},   {256, 15, 0},  {256, 256, 1}, {259, 258, 0}, {259, 271, 1}, {514, 783, 1},
        {520, 783, 1}, {514, 258, 0}, {1025, 783, 0}, {12, 783, 1}, {2, 768, 0},   {16, 16, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LogLevelPasses(c.msgno, c.mask), c.passes) << c.msgno << " / " << c.mask;
}

TEST_F(LogTest, LevelOptionOpensTheLogAndFilters)
{
    ASSERT_EQ(LogOption("/LOG:2"), 1);
    EXPECT_EQ(LogPrintfLevel(2, "registry read\n"), 1);
    EXPECT_EQ(LogPrintfLevel(12, "resource string\n"), 0);
    LogOption("/LOGITCLOSE");
    std::string text = ReadFile("logit.log");
    EXPECT_NE(text.find("] registry read\r\n"), std::string::npos);
    EXPECT_EQ(text.find("resource string"), std::string::npos);
}

TEST(NoAssert, SetQuietAssertionsSetsWhateverTheTogglesDid)
{
    int before = LogQuietAssertions();
    for (int start : {0, 1}) {
        SetQuietAssertions(start);
        SetQuietAssertions(1);
        EXPECT_EQ(LogQuietAssertions(), 1) << start;
        EXPECT_EQ(LogOption("/NOASSERT"), 1);
        EXPECT_EQ(LogQuietAssertions(), 0) << start;
        SetQuietAssertions(0);
        EXPECT_EQ(LogQuietAssertions(), 0) << start;
    }
    SetQuietAssertions(before);
}

TEST(NoAssert, EachOccurrenceToggles)
{
    int before = LogQuietAssertions();
    EXPECT_EQ(LogOption("/NOASSERT"), 1);
    EXPECT_EQ(LogQuietAssertions(), !before);
    EXPECT_EQ(LogOption("/noassert"), 1);
    EXPECT_EQ(LogQuietAssertions(), before);
}

class ReportTest : public TempDirTest {
protected:
    void TearDown() override
    {
        SetAssertCaption("Arvex Application");
        SetAssertLanguage(0);
        TempDirTest::TearDown();
    }

    // The assert.log entry for one quiet report, header checked and cut off.
    std::string Entry(const std::string &text, const std::string &caption)
    {
        std::smatch m;
        std::regex header("^--- " + caption + R"( --- .* \d\d:\d\d:\d\d ---\r\n\r\n)");
        EXPECT_TRUE(std::regex_search(text, m, header)) << text;
        return m.suffix().str();
    }
};

const char ENGLISH[] = "    Condition: i>=0\r\n    Location : strings.cpp line 123\r\n"
                       "    Last Err.: 0L ()\r\n    Add. Info: i= -1\r\n";
const char GERMAN[] = "    Bedingung: i>=0\r\n    Datei: strings.cpp Zeile 123\r\n"
                      "    Code : 0L ()\r\n    Info : i= -1\r\n";

TEST_F(ReportTest, BlockFollowsTheLanguage)
{
    const struct {
        int language;
        const char *block;
    } cases[] = {{0, ENGLISH}, {9, ENGLISH}, {7, GERMAN}, {12, ENGLISH}};
    for (const auto &c : cases) {
        fs::remove("assert.log");
        SetAssertCaption("Arvex Application (Probe 1.00)");
        SetAssertLanguage(c.language);
        std::string logged = Logged([] {
            SetSystemError(0);
            EXPECT_EQ(AssertCondition(0, "i>=0", "C:\\src\\corvid\\strings.cpp", 123, "i= -1", 1), 1);
        });
        EXPECT_NE(logged.find(std::string("] *** ASSERTION FAILED: \r\n") + c.block + "\r\n"), std::string::npos)
            << c.language << logged;
        EXPECT_EQ(Entry(ReadFile("assert.log"), R"(Arvex Application \(Probe 1\.00\))"),
                  std::string(c.block) + "\r\n\r\n")
            << c.language;
    }
}

TEST_F(ReportTest, SourceNameIsShortenedAndNullInfoNamed)
{
    const struct {
        const char *file;
        const char *info;
        std::string location;
    } cases[] = {
        {"C:\\src\\corvid\\strings.cpp", "x", "Location : strings.cpp line 7\r\n"},
        {"corvid/strings.cpp", "x", "Location : strings.cpp line 7\r\n"},
        {"D:strings.cpp", "x", "Location : strings.cpp line 7\r\n"},
        {"strings.cpp", nullptr, "Location : strings.cpp line 7\r\n"},
    };
    for (const auto &c : cases) {
        fs::remove("assert.log");
        AssertCondition(0, "p!=NULL", c.file, 7, c.info, 1);
        std::string entry = Entry(ReadFile("assert.log"), "Arvex Application");
        EXPECT_NE(entry.find(c.location), std::string::npos) << c.file << entry;
        EXPECT_NE(entry.find(std::string("Add. Info: ") + (c.info ? c.info : "<null>") + "\r\n"), std::string::npos);
    }
}

TEST_F(ReportTest, LastErrorIsReportedWithItsText)
{
    SetSystemError(2);
    AssertCondition(0, "handle", "osys.cpp", 1, "open", 1);
    std::string entry = Entry(ReadFile("assert.log"), "Arvex Application");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(entry, m, std::regex(R"(    Last Err\.: 2L \(([^\r\n]+)\)\r\n)"))) << entry;
    EXPECT_FALSE(m[1].str().empty());

    fs::remove("assert.log");
    SetSystemError(5);
    ARVEX_ASSERTF_QUIET(1 == 2, "n= %d, s= %s", 42, "text");
    entry = Entry(ReadFile("assert.log"), "Arvex Application");
    EXPECT_NE(entry.find("    Condition: 1 == 2\r\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Last Err.: 5L ("), std::string::npos) << entry;
    EXPECT_NE(entry.find("    Add. Info: n= 42, s= text\r\n"), std::string::npos) << entry;
}

TEST_F(ReportTest, ReportsAppendAndHoldingConditionsWriteNothing)
{
    EXPECT_EQ(AssertCondition(1, "ok", "a.cpp", 1, nullptr, 0), 1);
    EXPECT_EQ(ARVEX_ASSERTF(2 > 1, "%s", "never"), 1);
    EXPECT_FALSE(fs::exists("assert.log"));

    AssertCondition(0, "first", "a.cpp", 1, nullptr, 1);
    AssertCondition(0, "second", "a.cpp", 2, nullptr, 1);
    std::string text = ReadFile("assert.log");
    size_t a = text.find("Condition: first\r\n"), b = text.find("Condition: second\r\n");
    EXPECT_NE(a, std::string::npos);
    EXPECT_NE(b, std::string::npos);
    EXPECT_LT(a, b);
}

TEST_F(ReportTest, UnwritableAssertLogStillReportsToTheLog)
{
    fs::create_directory("assert.log");
    std::string logged = Logged([] { EXPECT_EQ(AssertCondition(0, "buffer", "s.cpp", 3, nullptr, 1), 1); });
    EXPECT_NE(logged.find("Condition: buffer\r\n"), std::string::npos);
}

TEST_F(ReportTest, HookSeesTheReportAndKeepsItQuiet)
{
    static std::string seen;
    seen.clear();
    SetAssertHook([](const char *cond, const char *file, int line, const char *info) {
        seen = std::string(cond) + "|" + file + "|" + std::to_string(line) + "|" + (info ? info : "<null>");
    });
    EXPECT_EQ(AssertCondition(0, "x", "dir/f.cpp", 9, "why", 0), 1);
    SetAssertHook(nullptr);
    EXPECT_EQ(seen, "x|dir/f.cpp|9|why");
    EXPECT_NE(ReadFile("assert.log").find("Condition: x\r\n"), std::string::npos);
}

}  // namespace
