// The archive reader against archives that Info-ZIP zip, Python's zipfile, bsdtar and
// 7z write (tests/unit/unzip_fixtures.py makes them at test time), and against damaged
// and hostile ones.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "corvid/base/arvex.h"
#include "setup/archive/unzip.h"
#include "setup/archive/unzipper.h"
#include "setup/core/tempnames.h"

namespace fs = std::filesystem;

namespace {

fs::path Fixtures;

struct SOURCEFILE {
    uint64_t size;
    int64_t mtime;
};
std::map<std::string, SOURCEFILE> Manifest;

std::vector<std::string> Reports;
void CatchReport(const char *condtext, const char *, int, const char *info)
{
    Reports.push_back(std::string(condtext) + " | " + (info ? info : ""));
}

std::string ReadAll(const fs::path &p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void WriteAll(const fs::path &p, const std::string &text)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Every file and folder below root, as "/"-separated relative names.
std::set<std::string> Tree(const fs::path &root)
{
    std::set<std::string> names;
    if (!fs::exists(root))
        return names;
    for (auto &e : fs::recursive_directory_iterator(root))
        names.insert(fs::relative(e.path(), root).generic_string() + (e.is_directory() ? "/" : ""));
    return names;
}

int64_t MTime(const fs::path &p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 ? int64_t(st.st_mtime) : -1;
}

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/unzip_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Fixtures = fs::path(pattern) / "fixtures";
        std::string cmd = std::string("/usr/bin/python3 '") + UNZIP_FIXTURES + "' '" + Fixtures.string() + "' '" +
                          UNZIP_PACKAGER + "'";
        ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
        std::ifstream m(Fixtures / "manifest.txt");
        std::string name;
        SOURCEFILE f;
        while (std::getline(m, name, '\t') && m >> f.size >> f.mtime) {
            Manifest[name] = f;
            m.ignore(1);
        }
        ASSERT_FALSE(Manifest.empty());
        SetAssertHook(CatchReport);
    }
    void TearDown() override
    {
        SetAssertHook(nullptr);
        fs::remove_all(Fixtures.parent_path());
    }
};
const auto *Registered = ::testing::AddGlobalTestEnvironment(new Environment);

// A fresh destination inside a box of its own, so anything written beside it shows.
class UnzipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Reports.clear();
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char &c : name)
            if (c == '/')
                c = '_';
        box = Fixtures.parent_path() / name;
        fs::remove_all(box);
        fs::create_directories(box);
        dest = box / "dest";
    }
    fs::path box, dest;
};

// ---- Names and arithmetic ------------------------------------------------------------

TEST(UnzipNames, SafePathsKeepTheirFoldersAndDropDotParts)
{
    const struct {
        const char *name, *path;
    } cases[] = {
        {"readme.txt", "readme.txt"},
        {"dir\\sub\\file.txt", "dir/sub/file.txt"},
        {"./a/./b.txt", "a/b.txt"},
        {"a//b.txt", "a/b.txt"},
        {"folder/", "folder"},
        {"conf/x", "conf/x"},
        {"console.txt", "console.txt"},
        {"com10.txt", "com10.txt"},
        {"..data/x..y", "..data/x..y"},
        {"Gr\xc3\xbc\xc3\x9f" "e/\xe6\x97\xa5.txt", "Gr\xc3\xbc\xc3\x9f" "e/\xe6\x97\xa5.txt"},
    };
    for (const auto &c : cases) {
        std::string reason;
        EXPECT_EQ(UnzipSafePath(c.name, reason), c.path) << c.name;
        EXPECT_EQ(reason, "") << c.name;
    }
}

TEST(UnzipNames, NamesThatCouldWriteElsewhereAreRefused)
{
    const char *refused[] = {
        "", "/etc/passwd", "\\windows\\x.dll", "C:/x.txt", "C:x.txt", "//server/share/x", "\\\\server\\share\\x",
        "../x", "a/../../x", "a\\..\\x", "a/..", "file.txt:stream", "CON", "con.txt", "sub/Nul", "AUX .txt",
        "prn", "COM1", "lpt9.log", "con.d/x", "COM\xc2\xb9", "conin$", "a/b./c", "name ", "x/. ./y", "tab\there", "a<b",
        "what?", "star*", "pipe|", "quote\"", "./", ".",
    };
    for (const char *name : refused) {
        std::string reason;
        EXPECT_EQ(UnzipSafePath(name, reason), "") << name;
        EXPECT_NE(reason, "") << name;
    }
}

TEST(UnzipNames, PercentNeverOverflows)
{
    const struct {
        uint64_t done, total;
        int percent;
    } cases[] = {
        {0, 0, 0},           {5, 0, 0},       {0, 10, 0},          {1, 3, 33},          {2, 3, 66},
        {3, 3, 100},         {4, 3, 100},     {UINT64_MAX / 2, UINT64_MAX, 49}, {UINT64_MAX - 1, UINT64_MAX, 99},
        {uint64_t(5) << 60, uint64_t(10) << 60, 49},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UnzipPercent(c.done, c.total), c.percent) << c.done << " of " << c.total;
}

TEST(UnzipNames, CodePage437AsPythonReadsIt)
{
    std::string high;
    for (int c = 128; c < 256; c++)
        high += char(c);
    EXPECT_EQ(ZipCp437ToUtf8(high.data(), high.size()), ReadAll(Fixtures / "cp437-table.txt"));
    EXPECT_EQ(ZipCp437ToUtf8("plain", 5), "plain");
}

// ---- Archives of real archivers ------------------------------------------------------

class RealArchive : public UnzipTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(RealArchive, ListsAndExtractsEveryEntryExactly)
{
    UNZIPPER zip;
    ASSERT_TRUE(zip.Open((Fixtures / GetParam()).c_str(), nullptr, nullptr)) << zip.LastError();
    EXPECT_TRUE(Reports.empty());
    uint64_t total = 0, sizes = 0;
    for (auto &m : Manifest)
        total += m.second.size;
    EXPECT_EQ(zip.Total(), total);

    std::set<std::string> listed;
    STRING name;
    for (uint64_t size = zip.First(name); name.StrLen > 0; size = zip.Next(name)) {
        std::string n = name.Buffer;
        listed.insert(n.compare(0, 2, "./") == 0 ? n.substr(2) : n);
        sizes += size;
        int flag = -1;
        EXPECT_EQ(zip.Extract(name.Buffer, dest.c_str(), &flag), 1) << n << ": " << zip.LastError();
        EXPECT_EQ(flag, 1) << n;
    }
    EXPECT_EQ(zip.Next(name), 0u);
    EXPECT_STREQ(name.Buffer, "");
    EXPECT_EQ(sizes, total);
    for (auto &m : Manifest)
        EXPECT_EQ(listed.count(m.first), 1u) << m.first;
    EXPECT_EQ(listed.count("emptydir/"), 1u);

    std::set<std::string> expected = {"emptydir/"};
    for (auto &m : Manifest) {
        for (fs::path p = fs::path(m.first).parent_path(); !p.empty(); p = p.parent_path())
            expected.insert(p.generic_string() + "/");
        expected.insert(m.first);
        fs::path got = dest / m.first;
        EXPECT_EQ(ReadAll(got), ReadAll(Fixtures / "src" / m.first)) << m.first;
        EXPECT_EQ(MTime(got), m.second.mtime) << m.first;
    }
    EXPECT_EQ(Tree(dest), expected);
    std::set<std::string> inbox;
    for (auto &e : fs::directory_iterator(box))
        inbox.insert(e.path().filename().string());
    EXPECT_EQ(inbox, std::set<std::string>({"dest"}));
}

INSTANTIATE_TEST_SUITE_P(Archivers, RealArchive,
                         ::testing::Values("infozip.zip", "infozip-stored.zip", "infozip-stream.zip", "python.zip",
                                           "python-stream.zip", "python-zip64.zip", "bsdtar.zip", "7z.zip",
                                           "packager.zip", "zstd.zip"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             std::string n = info.param;
                             for (char &c : n)
                                 if (!isalnum((unsigned char)c))
                                     c = '_';
                             return n;
                         });

TEST_F(UnzipTest, CodePage437AndBackslashNamesAreListedInUnicodeWithSlashes)
{
    UNZIPPER zip;
    ASSERT_TRUE(zip.Open((Fixtures / "cp437.zip").c_str(), nullptr, nullptr));
    ASSERT_EQ(zip.Count(), 2u);
    EXPECT_STREQ(zip.Name(0), "Gr\xc3\xbc\xc3\x9f" "e.txt");
    EXPECT_STREQ(zip.Name(1), "\xe2\x95\x92\xe2\x95\x90\xe2\x95\x95\xc2\xbd.txt");
    EXPECT_EQ(zip.Extract(zip.Name(1), dest.c_str()), 1) << zip.LastError();
    EXPECT_EQ(ReadAll(dest / zip.Name(1)), "box\n");

    ASSERT_TRUE(zip.Open((Fixtures / "backslash.zip").c_str(), nullptr, nullptr));
    STRING name;
    EXPECT_EQ(zip.First(name), 9u);
    EXPECT_STREQ(name.Buffer, "dir/sub/file.txt");
    EXPECT_EQ(zip.Extract("dir\\sub\\file.txt", dest.c_str()), 1) << zip.LastError();
    EXPECT_EQ(ReadAll(dest / "dir/sub/file.txt"), "backslash");
}

TEST_F(UnzipTest, MoreThan65535EntriesAreAllListed)
{
    UNZIPPER zip;
    ASSERT_TRUE(zip.Open((Fixtures / "many.zip").c_str(), nullptr, nullptr)) << zip.LastError();
    ASSERT_EQ(zip.Count(), 70000u);
    EXPECT_STREQ(zip.Name(69999), "d9/f69999");
    STRING name;
    zip.First(name);
    size_t n = 1;
    while (zip.Next(name), name.StrLen > 0)
        n++;
    EXPECT_EQ(n, 70000u);
    EXPECT_EQ(zip.Extract("d9/f69999", dest.c_str()), 1) << zip.LastError();
    EXPECT_TRUE(fs::is_regular_file(dest / "d9/f69999"));
}

// ---- Protected files and the overwrite question ---------------------------------------

struct ASKLOG {
    std::vector<std::string> subjects;
    BOOL answer = FALSE;
};
BOOL Answer(void *context, const char *subject)
{
    ASKLOG *log = static_cast<ASKLOG *>(context);
    log->subjects.push_back(subject);
    return log->answer;
}

TEST_F(UnzipTest, ProtectedFilesAreKeptOnlyWhenTheyExist)
{
    UNZIPPER zip;
    ASSERT_TRUE(zip.Open((Fixtures / "python.zip").c_str(), "other.txt|TEXT\\Lorem.TXT;ignored|", nullptr));
    int flag = -1;
    EXPECT_EQ(zip.Extract("text/lorem.txt", dest.c_str(), &flag), 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(ReadAll(dest / "text/lorem.txt"), ReadAll(Fixtures / "src/text/lorem.txt"));

    WriteAll(dest / "text/lorem.txt", "mine");
    EXPECT_EQ(zip.Extract("text/lorem.txt", dest.c_str(), &flag), 1);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(ReadAll(dest / "text/lorem.txt"), "mine");
    // Files not on the list are overwritten without a question.
    WriteAll(dest / "readme.txt", "old");
    EXPECT_EQ(zip.Extract("readme.txt", dest.c_str(), &flag), 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(ReadAll(dest / "readme.txt"), ReadAll(Fixtures / "src/readme.txt"));

    // bsdtar writes "./readme.txt": the list's "readme.txt" names the same file.
    ASSERT_TRUE(zip.Open((Fixtures / "bsdtar.zip").c_str(), "readme.txt", nullptr));
    WriteAll(dest / "readme.txt", "mine");
    EXPECT_EQ(zip.Extract("./readme.txt", dest.c_str(), &flag), 1);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(ReadAll(dest / "readme.txt"), "mine");
}

TEST_F(UnzipTest, TheQuestionShowsTheDescriptionAndItsAnswerDecides)
{
    UNZIPPER zip;
    ASKLOG log;
    zip.SetAsk(Answer, &log);
    ASSERT_TRUE(zip.Open((Fixtures / "python.zip").c_str(), nullptr,
                         "readme.txt;your notes|text\\deeper\\one.txt|random.bin;first|random.bin;second"));
    int flag = -1;
    // Nothing to overwrite yet: no question.
    EXPECT_EQ(zip.Extract("readme.txt", dest.c_str(), &flag), 1);
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(log.subjects.empty());

    WriteAll(dest / "readme.txt", "old");
    WriteAll(dest / "text/deeper/one.txt", "old");
    WriteAll(dest / "random.bin", "old");
    log.answer = FALSE;
    EXPECT_EQ(zip.Extract("readme.txt", dest.c_str(), &flag), 1);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(ReadAll(dest / "readme.txt"), "old");
    EXPECT_EQ(zip.Extract("text/deeper/one.txt", dest.c_str(), &flag), 1);
    EXPECT_EQ(flag, 0);
    log.answer = TRUE;
    EXPECT_EQ(zip.Extract("random.bin", dest.c_str(), &flag), 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(ReadAll(dest / "random.bin"), ReadAll(Fixtures / "src/random.bin"));
    EXPECT_EQ(log.subjects, std::vector<std::string>({"your notes", "text/deeper/one.txt", "first"}));
}

// The reader asks nobody itself: with no question given, or the question taken back,
// a listed file that exists is kept.
TEST_F(UnzipTest, WithoutAQuestionTheExistingFileIsKept)
{
    for (bool takenback : {false, true}) {
        SCOPED_TRACE(takenback);
        UNZIPPER zip;
        ASKLOG log;
        log.answer = TRUE;
        if (takenback) {
            zip.SetAsk(Answer, &log);
            zip.SetAsk(nullptr, &log);
        }
        ASSERT_TRUE(zip.Open((Fixtures / "python.zip").c_str(), nullptr, "readme.txt"));
        WriteAll(dest / "readme.txt", "old");
        int flag = -1;
        EXPECT_EQ(zip.Extract("readme.txt", dest.c_str(), &flag), 1);
        EXPECT_EQ(flag, 0);
        EXPECT_EQ(ReadAll(dest / "readme.txt"), "old");
        EXPECT_TRUE(log.subjects.empty());
    }
}

TEST_F(UnzipTest, MissingDestinationFoldersAreCreated)
{
    UNZIPPER zip;
    ASSERT_TRUE(zip.Open((Fixtures / "python.zip").c_str(), nullptr, nullptr));
    fs::path deep = dest / "one" / "two";
    EXPECT_EQ(zip.Extract("text/deeper/one.txt", deep.c_str()), 1) << zip.LastError();
    EXPECT_EQ(ReadAll(deep / "text/deeper/one.txt"), "1");
    // A file where a folder must go fails with a message, and leaves the file alone.
    WriteAll(dest / "blocked", "file");
    EXPECT_EQ(zip.Extract("readme.txt", (dest / "blocked").c_str()), 0);
    EXPECT_NE(std::string(zip.LastError()).find("blocked"), std::string::npos) << zip.LastError();
    EXPECT_EQ(ReadAll(dest / "blocked"), "file");
}

// ---- Hostile and damaged archives ----------------------------------------------------

TEST_F(UnzipTest, HostileNamesAreRefusedAndNothingLeavesTheDestination)
{
    for (int i = 0; fs::exists(Fixtures / "hostile" / ("name" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".zip")); i++) {
        fs::path archive = Fixtures / "hostile" / ("name" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".zip");
        fs::remove_all(box);
        fs::create_directories(box);
        UNZIPPER zip;
        ASSERT_TRUE(zip.Open(archive.c_str(), nullptr, nullptr)) << archive;
        ASSERT_EQ(zip.Count(), 2u);
        EXPECT_EQ(zip.Extract("ok.txt", dest.c_str()), 1) << zip.LastError();
        std::string evil = zip.Name(1);
        EXPECT_EQ(zip.Extract(evil.c_str(), dest.c_str()), 0) << evil;
        std::string message = zip.LastError();
        EXPECT_NE(message.find("\"" + evil + "\""), std::string::npos) << message;
        EXPECT_NE(message.find("refused"), std::string::npos) << message;
        EXPECT_EQ(Tree(box), std::set<std::string>({"dest/", "dest/ok.txt"})) << evil;
    }
    EXPECT_FALSE(fs::exists("/abs.txt"));
}

TEST_F(UnzipTest, DamagedEntriesFailAndKeepTheCopyThatWasThere)
{
    const struct {
        const char *archive, *entry, *says;
    } cases[] = {
        {"badcrc.zip", "readme.txt", "CRC-32"},
        {"garbled.zip", "text/lorem.txt", "damaged"},
        {"method12.zip", "readme.txt", "compression method 12"},
        {"bzip2.zip", "packed.txt", "compression method 12"},
        {"encflag.zip", "readme.txt", "encrypted"},
        {"infozip-encrypted.zip", "readme.txt", "encrypted"},
        {"cutdata.zip", "\xe6\x97\xa5\xe6\x9c\xac.txt", "runs past"},
        {"hugesize.zip", "readme.txt", "less data than its size"},
        {"hugezip64.zip", "random.bin", "less data than its size"},
        {"zstd-garbled.zip", "packed.txt", "damaged"},
        {"zstd-cut.zip", "packed.txt", "ends too early"},
        {"zstd-window.zip", "packed.txt", "larger than 16 MiB"},
        {"zstd-trailing.zip", "packed.txt", "damaged"},
    };
    for (const auto &c : cases) {
        fs::remove_all(box);
        WriteAll(dest / c.entry, "the copy that was there");
        UNZIPPER zip;
        ASSERT_TRUE(zip.Open((Fixtures / "hostile" / c.archive).c_str(), nullptr, nullptr)) << c.archive;
        int flag = -1;
        EXPECT_EQ(zip.Extract(c.entry, dest.c_str(), &flag), 0) << c.archive;
        EXPECT_EQ(flag, 1);
        std::string message = zip.LastError();
        EXPECT_NE(message.find(std::string("\"") + c.entry + "\""), std::string::npos) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << c.archive << ": " << message;
        EXPECT_EQ(ReadAll(dest / c.entry), "the copy that was there") << c.archive;
        std::set<std::string> expected = {"dest/", std::string("dest/") + c.entry};
        for (fs::path p = fs::path(c.entry).parent_path(); !p.empty(); p = p.parent_path())
            expected.insert("dest/" + p.generic_string() + "/");
        EXPECT_EQ(Tree(box), expected) << c.archive;
    }
    UNZIPPER zip;
    ASSERT_TRUE(zip.Open((Fixtures / "hostile/hugezip64.zip").c_str(), nullptr, nullptr));
    EXPECT_GT(zip.Total(), uint64_t(1) << 63);
    EXPECT_EQ(UnzipPercent(zip.Total() / 2, zip.Total()), 49);
}

TEST_F(UnzipTest, ArchivesThatCannotBeListedFailTheCondition)
{
    const struct {
        const char *archive, *says;
    } cases[] = {
        {"truncated.zip", "not a ZIP archive"},
        {"overlap.zip", "overlaps"},
        {"cdsize.zip", "outside the file"},
        {"cdloop.zip", "central directory"},
        {"locatorloop.zip", "Zip64"},
        {"empty.zip", "not a ZIP archive"},
        {"notzip.zip", "not a ZIP archive"},
        {"missing.zip", "cannot be opened"},
    };
    for (const auto &c : cases) {
        Reports.clear();
        UNZIPPER zip;
        EXPECT_FALSE(zip.Open((Fixtures / "hostile" / c.archive).c_str(), nullptr, nullptr)) << c.archive;
        ASSERT_EQ(Reports.size(), 1u) << c.archive;
        EXPECT_EQ(Reports[0].compare(0, 12, "error==FALSE"), 0) << Reports[0];
        EXPECT_NE(Reports[0].find(c.says), std::string::npos) << c.archive << ": " << Reports[0];
        EXPECT_EQ(zip.Count(), 0u);
        EXPECT_EQ(zip.Total(), 0u);
        STRING name;
        EXPECT_EQ(zip.First(name), 0u);
        EXPECT_STREQ(name.Buffer, "");
        EXPECT_EQ(zip.Extract("readme.txt", dest.c_str()), 0);
        EXPECT_FALSE(fs::exists(dest / "readme.txt"));
    }
}

// ---- The container alone ---------------------------------------------------------------

class COUNTINGSINK : public ZIPSINK {
public:
    size_t calls = 0, largest = 0;
    uint64_t bytes = 0;
    bool Write(const void *, size_t size, std::string &) override
    {
        calls++, bytes += size;
        largest = std::max(largest, size);
        return true;
    }
};

TEST(UnzipContainer, EntriesArriveInBoundedPiecesAndDescriptorsAreRead)
{
    for (const char *archive : {"python.zip", "infozip-stream.zip", "bsdtar.zip"}) {
        ZIPARCHIVE zip;
        std::string error;
        ASSERT_TRUE(zip.Open((Fixtures / archive).c_str(), error)) << error;
        bool sawdescriptor = false;
        for (size_t i = 0; i < zip.Entries().size(); i++) {
            const ZIPENTRY &e = zip.Entries()[i];
            sawdescriptor |= (e.Flags & 8) != 0;
            COUNTINGSINK sink;
            ASSERT_TRUE(zip.Extract(i, sink, error)) << error;
            EXPECT_EQ(sink.bytes, e.Size);
            EXPECT_LE(sink.largest, ZIPARCHIVE::BUFFERSIZE);
            if (e.Size > 4 * ZIPARCHIVE::BUFFERSIZE)
                EXPECT_GE(sink.calls, 4u);
        }
        EXPECT_EQ(sawdescriptor, std::string(archive) != "python.zip") << archive;
    }
}

// ---- On several threads ------------------------------------------------------------

// What a whole-archive run did: its result, every call of Done and Retry in order (with
// the reason), the questions, and what the destination holds (names, bytes, times).
struct RUNRECORD {
    int result = -1;
    std::vector<std::string> calls;
    std::map<std::string, std::string> tree;
    bool operator==(const RUNRECORD &o) const { return result == o.result && calls == o.calls && tree == o.tree; }
};

std::ostream &operator<<(std::ostream &out, const RUNRECORD &r)
{
    out << "result " << r.result << "\n";
    for (const std::string &c : r.calls)
        out << "  " << c << "\n";
    for (const auto &t : r.tree)
        out << "  " << t.first << " = " << t.second.size() << " bytes\n";
    return out;
}

std::map<std::string, std::string> Snapshot(const fs::path &root)
{
    std::map<std::string, std::string> out;
    for (const std::string &name : Tree(root))
        out[name] = name.back() == '/' ? "" : std::to_string(MTime(root / name)) + ":" + ReadAll(root / name);
    return out;
}

BOOL AskAndRecord(void *context, const char *subject)
{
    static_cast<RUNRECORD *>(context)->calls.push_back(std::string("ask ") + subject);
    return strchr(subject, 'e') != nullptr;
}

// Extracts archive into dest on threads workers; retries give up after tries attempts,
// and Done stops after stopafter entries (when not 0).
RUNRECORD RunAll(const fs::path &archive, const fs::path &dest, unsigned threads, int tries = 1,
                 size_t stopafter = 0, const char *asklist = nullptr)
{
    RUNRECORD r;
    UNZIPPER zip;
    zip.SetAsk(AskAndRecord, &r);
    if (!zip.Open(archive.c_str(), nullptr, asklist)) {
        r.calls.push_back(std::string("open failed: ") + zip.LastError());
        return r;
    }
    std::map<size_t, int> failures;
    UNZIPRUN run;
    run.Done = [&](size_t i, int flag) {
        r.calls.push_back("done " + std::string(zip.Name(i)) + " " + std::to_string(flag));
        return stopafter == 0 || r.calls.size() < stopafter;
    };
    run.Retry = [&](size_t i) {
        std::string why = zip.LastError();
        for (size_t at; (at = why.find(dest.string())) != std::string::npos;)
            why.replace(at, dest.string().size(), "DEST");
        r.calls.push_back("failed " + std::string(zip.Name(i)) + ": " + why);
        return ++failures[i] < tries;
    };
    r.result = zip.ExtractAll(dest.c_str(), run, threads);
    r.tree = Snapshot(dest);
    return r;
}

std::vector<fs::path> EveryArchive()
{
    std::vector<fs::path> all;
    for (auto &e : fs::recursive_directory_iterator(Fixtures))
        if (e.path().extension() == ".zip" && e.path().filename() != "many.zip")
            all.push_back(e.path());
    std::sort(all.begin(), all.end());
    return all;
}

TEST_F(UnzipTest, EveryArchiveGivesTheSameResultsOnSeveralThreads)
{
    for (const fs::path &archive : EveryArchive()) {
        std::string name = fs::relative(archive, Fixtures).string();
        fs::remove_all(box / "one");
        fs::remove_all(box / "four");
        RUNRECORD one = RunAll(archive, box / "one", 1, 2), four = RunAll(archive, box / "four", 4, 2);
        EXPECT_EQ(one, four) << name;
        // Again over what the first run left: every file exists now.
        RUNRECORD oneagain = RunAll(archive, box / "one", 1, 2), fouragain = RunAll(archive, box / "four", 4, 2);
        EXPECT_EQ(oneagain, fouragain) << name;
    }
}

TEST_F(UnzipTest, AFailureOrAStopLeavesWhatTheRunOnOneThreadLeaves)
{
    fs::path archive = Fixtures / "middle.zip";
    RUNRECORD one = RunAll(archive, box / "one", 1), eight = RunAll(archive, box / "eight", 8);
    EXPECT_EQ(one.result, 0);
    ASSERT_EQ(one.calls.size(), 41u) << one;
    EXPECT_EQ(one.calls.back().compare(0, 20, "failed d5/f040.txt: "), 0) << one.calls.back();
    EXPECT_EQ(one, eight);
    // The files before the damaged one, and the folders they needed, nothing else.
    std::set<std::string> expected;
    for (int i = 0; i < 40; i++) {
        expected.insert("d" + std::to_string(i % 7) + "/");
        char file[32];
        snprintf(file, sizeof file, "d%d/f%03d.txt", i % 7, i);
        expected.insert(file);
    }
    EXPECT_EQ(Tree(box / "eight"), expected);

    // Stopped by Done after 10 entries, into a fresh folder and over the earlier files.
    for (const char *where : {"stop1", "stop8"})
        fs::remove_all(box / where);
    for (int round = 0; round < 2; round++) {
        RUNRECORD s1 = RunAll(Fixtures / "zstd.zip", box / "stop1", 1, 1, 3);
        RUNRECORD s8 = RunAll(Fixtures / "zstd.zip", box / "stop8", 8, 1, 3);
        EXPECT_EQ(s1.result, 0);
        EXPECT_EQ(s1.calls.size(), 3u);
        EXPECT_EQ(s1, s8) << "round " << round;
    }
}

TEST_F(UnzipTest, QuestionsComeInTheEntriesOrderOnSeveralThreads)
{
    const char *asklist = "readme.txt;the readme|random.bin;random data|text\\deeper\\one.txt";
    for (const char *archive : {"python.zip", "zstd.zip"}) {
        RunAll(Fixtures / archive, box / "one", 1);
        RunAll(Fixtures / archive, box / "four", 4);
        RUNRECORD one = RunAll(Fixtures / archive, box / "one", 1, 1, 0, asklist);
        RUNRECORD four = RunAll(Fixtures / archive, box / "four", 4, 1, 0, asklist);
        EXPECT_EQ(std::count_if(one.calls.begin(), one.calls.end(), [](const std::string &c) { return c.rfind("ask ", 0) == 0; }), 3)
            << one;
        EXPECT_EQ(one, four) << archive;
    }
}

TEST(UnzipContainer, OneArchiveReadOnSeveralThreadsAtOnce)
{
    ZIPARCHIVE zip;
    std::string error;
    ASSERT_TRUE(zip.Open((Fixtures / "zstd.zip").c_str(), error)) << error;
    std::vector<std::thread> threads;
    std::vector<int> good(6, 0);
    for (int t = 0; t < 6; t++) {
        threads.emplace_back([&, t] {
            ZIPDECODER decoder;
            for (int round = 0; round < 20; round++) {
                for (size_t i = 0; i < zip.Entries().size(); i++) {
                    COUNTINGSINK sink;
                    std::string why;
                    if (zip.Extract(i, sink, decoder, why) && sink.bytes == zip.Entries()[i].Size)
                        good[t]++;
                }
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    for (int t = 0; t < 6; t++)
        EXPECT_EQ(good[t], int(20 * zip.Entries().size())) << t;
}

}  // namespace

TEST_F(UnzipTest, LeftoversOfAKilledRunGoWhenTheFolderIsFirstWritten)
{
    fs::create_directories(dest / "text/deeper");
    WriteAll(dest / "~unz77-1.tmp", "killed");
    WriteAll(dest / "text/deeper/~UNZ77-2.TMP", "killed");
    WriteAll(dest / "text/deeper/~unzip notes.tmp", "mine");
    WriteAll(box / "elsewhere.txt", "mine");
    fs::create_symlink(box / "elsewhere.txt", dest / "text/deeper/~unz77-3.tmp");
    UNZIPPER zip;
    ASSERT_TRUE(zip.Open((Fixtures / "python.zip").c_str(), nullptr, nullptr));
    EXPECT_EQ(zip.Extract("text/deeper/one.txt", dest.c_str()), 1) << zip.LastError();
    EXPECT_FALSE(fs::exists(dest / "~unz77-1.tmp"));
    EXPECT_FALSE(fs::exists(dest / "text/deeper/~UNZ77-2.TMP"));
    EXPECT_EQ(ReadAll(dest / "text/deeper/~unzip notes.tmp"), "mine");
    // A link of that name is not the extractor's file, and what it leads to stays.
    EXPECT_TRUE(fs::is_symlink(dest / "text/deeper/~unz77-3.tmp"));
    EXPECT_EQ(ReadAll(box / "elsewhere.txt"), "mine");
    // Nothing of the run itself is left.
    for (const auto &e : fs::recursive_directory_iterator(dest))
        EXPECT_TRUE(!TEMPNAMES::IsExtractorName(e.path().filename().c_str()) || fs::is_symlink(e.path()))
            << e.path();
}
