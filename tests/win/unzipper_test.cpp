// The archive reader's Windows side: names outside the ANSI code page, paths past
// MAX_PATH, times, the temporary file moved over the target, and the real Yes/No box.
#include <gtest/gtest.h>
#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "corvid/base/arvex.h"
#include "corvid/frame/app.h"
#include "setup/archive/unzipper.h"
#include "setup/install/installrun.h"

namespace {

struct ENTRY {
    std::string name;  // raw bytes as stored
    std::string data;
    uint16_t flags = 0;
    bool hasut = false;
    uint32_t ut = 0;
    uint16_t dosdate = 0x5263, dostime = 0x6000;  // 2021-03-03 12:00:00
    bool badcrc = false;
};

void Put16(std::string &s, unsigned v) { s += char(v & 0xff), s += char(v >> 8 & 0xff); }
void Put32(std::string &s, uint32_t v) { Put16(s, v & 0xffff), Put16(s, v >> 16); }

// Stored entries as a DOS archiver writes them, with an optional extended timestamp.
std::string MakeZip(const std::vector<ENTRY> &entries)
{
    std::string local, cd;
    for (const ENTRY &e : entries) {
        uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef *>(e.data.data()), unsigned(e.data.size())));
        if (e.badcrc)
            crc ^= 0x5a5a;
        std::string extra;
        if (e.hasut) {
            Put16(extra, 0x5455), Put16(extra, 5), extra += char(1), Put32(extra, e.ut);
        }
        uint32_t offset = uint32_t(local.size());
        auto common = [&](std::string &s) {
            Put16(s, e.flags), Put16(s, 0), Put16(s, e.dostime), Put16(s, e.dosdate), Put32(s, crc);
            Put32(s, uint32_t(e.data.size())), Put32(s, uint32_t(e.data.size()));
            Put16(s, unsigned(e.name.size())), Put16(s, unsigned(extra.size()));
        };
        Put32(local, 0x04034b50), Put16(local, 20), common(local);
        local += e.name + extra + e.data;
        Put32(cd, 0x02014b50), Put16(cd, 20), Put16(cd, 20), common(cd);
        Put16(cd, 0), Put16(cd, 0), Put16(cd, 0), Put32(cd, 0), Put32(cd, offset);
        cd += e.name + extra;
    }
    std::string end;
    Put32(end, 0x06054b50), Put16(end, 0), Put16(end, 0), Put16(end, unsigned(entries.size()));
    Put16(end, unsigned(entries.size())), Put32(end, uint32_t(cd.size())), Put32(end, uint32_t(local.size())), Put16(end, 0);
    return local + cd + end;
}

std::wstring W(const std::string &utf8)
{
    std::wstring w(utf8.size(), L'\0');
    w.resize(size_t(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &w[0], int(w.size()))));
    return w;
}

std::string ReadW(const std::wstring &path)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string data(1 << 16, '\0');
    DWORD n = 0;
    ReadFile(h, &data[0], DWORD(data.size()), &n, nullptr);
    CloseHandle(h);
    data.resize(n);
    return data;
}

void WriteW(const std::wstring &path, const std::string &data)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    WriteFile(h, data.data(), DWORD(data.size()), &n, nullptr);
    CloseHandle(h);
}

std::vector<std::wstring> List(const std::wstring &folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (wcscmp(fd.cFileName, L".") && wcscmp(fd.cFileName, L".."))
            names.push_back(fd.cFileName);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return names;
}

void RemoveTree(const std::wstring &path)
{
    for (const std::wstring &n : List(path)) {
        std::wstring p = path + L"\\" + n;
        if (GetFileAttributesW(p.c_str()) & FILE_ATTRIBUTE_DIRECTORY)
            RemoveTree(p);
        else
            DeleteFileW(p.c_str());
    }
    RemoveDirectoryW(path.c_str());
}

void Quiet(const char *, const char *, int, const char *) {}

// A box in its own folder: the archive beside the destination, so stray writes show.
class UnzipWin : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAssertHook(Quiet);
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        box = std::string(temp) + "unzip_win_" + std::to_string(GetCurrentProcessId()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        RemoveTree(W(box));
        CreateDirectoryA(box.c_str(), nullptr);
        dest = box + "\\dest";
        wdest = L"\\\\?\\" + W(dest);
    }
    void TearDown() override
    {
        RemoveTree(L"\\\\?\\" + W(box));
        SetAssertHook(nullptr);
    }
    void Archive(const std::vector<ENTRY> &entries)
    {
        archive = box + "\\test.fil";
        std::string bytes = MakeZip(entries);
        FILE *f = fopen(archive.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    std::string box, dest, archive;
    std::wstring wdest;
};

TEST_F(UnzipWin, NamesOutsideTheAnsiCodePageSurvive)
{
    ENTRY utf8, cp437, deep;
    utf8.name = "Gr\xc3\xbc\xc3\x9f" "e/\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xce\xa9.txt";
    utf8.flags = 0x800;
    utf8.data = "utf-8 name";
    cp437.name = "Gr\x81\xe1" "e\\\xc9\xcd\xbb.txt";  // Grüße\╔═╗.txt in code page 437
    cp437.data = "cp437 name";
    // Three folders of 100 characters: the path is far past MAX_PATH.
    deep.name = std::string(100, 'a') + "/" + std::string(100, 'b') + "/" + std::string(100, 'c') + "/end.txt";
    deep.data = "long path";
    Archive({utf8, cp437, deep});
    UNZIPPER zip;
    ASSERT_TRUE(zip.Open(archive.c_str(), nullptr, nullptr));
    ASSERT_EQ(zip.Count(), 3u);
    EXPECT_STREQ(zip.Name(1), "Gr\xc3\xbc\xc3\x9f" "e/\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97.txt");
    for (size_t i = 0; i < zip.Count(); i++)
        EXPECT_EQ(zip.Extract(zip.Name(i), dest.c_str()), 1) << zip.Name(i) << ": " << zip.LastError();
    EXPECT_EQ(ReadW(wdest + L"\\Gr\u00fc\u00dfe\\\u65e5\u672c\u8a9e \u03a9.txt"), "utf-8 name");
    EXPECT_EQ(ReadW(wdest + L"\\Gr\u00fc\u00dfe\\\u2554\u2550\u2557.txt"), "cp437 name");
    std::wstring longpath = wdest + L"\\" + std::wstring(100, L'a') + L"\\" + std::wstring(100, L'b') + L"\\" +
                            std::wstring(100, L'c') + L"\\end.txt";
    EXPECT_GT(longpath.size(), size_t(MAX_PATH));
    EXPECT_EQ(ReadW(longpath), "long path");
    std::vector<std::wstring> top = List(wdest);
    EXPECT_EQ(top.size(), 2u);
}

TEST_F(UnzipWin, TimesComeFromTheArchive)
{
    ENTRY dos, ut;
    dos.name = "dos.txt";
    dos.dosdate = (41 << 9) | (3 << 5) | 4;  // 2021-03-04
    dos.dostime = (5 << 11) | (6 << 5) | 4;  // 05:06:08
    ut.name = "ut.txt";
    ut.hasut = true;
    ut.ut = 1615000000;
    Archive({dos, ut});
    UNZIPPER zip;
    ASSERT_TRUE(zip.Open(archive.c_str(), nullptr, nullptr));
    ASSERT_EQ(zip.Extract("dos.txt", dest.c_str()), 1) << zip.LastError();
    ASSERT_EQ(zip.Extract("ut.txt", dest.c_str()), 1) << zip.LastError();
    auto written = [&](const wchar_t *name) {
        FILETIME t = {};
        WIN32_FILE_ATTRIBUTE_DATA a;
        if (GetFileAttributesExW((wdest + L"\\" + name).c_str(), GetFileExInfoStandard, &a))
            t = a.ftLastWriteTime;
        return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    FILETIME local, utc;
    ASSERT_TRUE(DosDateTimeToFileTime(dos.dosdate, dos.dostime, &local));
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
    EXPECT_EQ(written(L"dos.txt"), (uint64_t(utc.dwHighDateTime) << 32) | utc.dwLowDateTime);
    EXPECT_EQ(written(L"ut.txt"), uint64_t(1615000000) * 10000000 + 116444736000000000ULL);
}

TEST_F(UnzipWin, AFailedExtractionKeepsTheOldCopyAndLeavesNoTemporaryFile)
{
    ENTRY bad, good;
    bad.name = "bad.txt";
    bad.data = "new bytes, wrong checksum";
    bad.badcrc = true;
    good.name = "good.txt";
    good.data = "new bytes";
    Archive({bad, good});
    CreateDirectoryW(wdest.c_str(), nullptr);
    WriteW(wdest + L"\\bad.txt", "old");
    WriteW(wdest + L"\\good.txt", "old");
    UNZIPPER zip;
    ASSERT_TRUE(zip.Open(archive.c_str(), nullptr, nullptr));
    EXPECT_EQ(zip.Extract("bad.txt", dest.c_str()), 0);
    EXPECT_NE(std::string(zip.LastError()).find("\"bad.txt\""), std::string::npos) << zip.LastError();
    EXPECT_EQ(ReadW(wdest + L"\\bad.txt"), "old");
    EXPECT_EQ(List(wdest).size(), 2u);

    // A target another program holds open cannot be replaced: the old copy stays.
    HANDLE held = CreateFileW((wdest + L"\\good.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(zip.Extract("good.txt", dest.c_str()), 0);
    EXPECT_NE(std::string(zip.LastError()).find("good.txt"), std::string::npos) << zip.LastError();
    CloseHandle(held);
    EXPECT_EQ(ReadW(wdest + L"\\good.txt"), "old");
    EXPECT_EQ(List(wdest).size(), 2u);

    EXPECT_EQ(zip.Extract("good.txt", dest.c_str()), 1) << zip.LastError();
    EXPECT_EQ(ReadW(wdest + L"\\good.txt"), "new bytes");
    EXPECT_EQ(List(wdest).size(), 2u);
}

// Names (with "\\" between folders), bytes and write times of everything below folder.
void Snapshot(const std::wstring &folder, const std::wstring &prefix, std::vector<std::wstring> &out)
{
    for (const std::wstring &n : List(folder)) {
        std::wstring p = folder + L"\\" + n;
        WIN32_FILE_ATTRIBUTE_DATA a;
        if (!GetFileAttributesExW(p.c_str(), GetFileExInfoStandard, &a))
            continue;
        if (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out.push_back(prefix + n + L"\\");
            Snapshot(p, prefix + n + L"\\", out);
        } else {
            std::string bytes = ReadW(p);
            out.push_back(prefix + n + L" " + std::to_wstring(a.ftLastWriteTime.dwLowDateTime) + L" " +
                          std::wstring(bytes.begin(), bytes.end()));
        }
    }
    std::sort(out.begin(), out.end());
}

TEST_F(UnzipWin, SeveralThreadsWriteWhatOneThreadWrites)
{
    std::vector<ENTRY> entries(240);
    for (size_t i = 0; i < entries.size(); i++) {
        entries[i].name = "f" + std::to_string(i % 9) + "\\sub" + std::to_string(i % 4) + "\\n" + std::to_string(i) + ".txt";
        entries[i].data = std::string(50 + i * 37, char('a' + i % 26));
        entries[i].hasut = true;
        entries[i].ut = uint32_t(1615000000 + 2 * i);
    }
    std::vector<ENTRY> damaged = entries;
    damaged[120].badcrc = true;
    for (const std::vector<ENTRY> *set : {&damaged, &entries}) {
        Archive(*set);
        std::vector<std::wstring> trees[2];
        std::vector<std::string> calls[2];
        const unsigned threads[2] = {1, 6};
        for (int k = 0; k < 2; k++) {
            std::string where = dest + std::to_string(k);
            std::wstring wwhere = L"\\\\?\\" + W(where);
            for (int round = 0; round < 2; round++) {
                UNZIPPER zip;
                ASSERT_TRUE(zip.Open(archive.c_str(), nullptr, nullptr));
                // On the second round every file exists; one of them is held open once.
                HANDLE held = INVALID_HANDLE_VALUE;
                if (round == 1 && set == &entries)
                    held = CreateFileW((wwhere + L"\\f3\\sub3\\n39.txt").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
                UNZIPRUN run;
                run.Done = [&](size_t i, int flag) {
                    calls[k].push_back("done " + std::to_string(i) + " " + std::to_string(flag));
                    return true;
                };
                run.Retry = [&](size_t i) {
                    calls[k].push_back("retry " + std::to_string(i));
                    if (held == INVALID_HANDLE_VALUE)
                        return false;
                    CloseHandle(held);
                    held = INVALID_HANDLE_VALUE;
                    return true;
                };
                calls[k].push_back("result " + std::to_string(zip.ExtractAll(where.c_str(), run, threads[k])));
                if (held != INVALID_HANDLE_VALUE)
                    CloseHandle(held);
            }
            Snapshot(wwhere, L"", trees[k]);
        }
        EXPECT_EQ(calls[0], calls[1]);
        EXPECT_EQ(trees[0], trees[1]);
        size_t files = std::count_if(trees[1].begin(), trees[1].end(), [](const std::wstring &n) { return n.back() != L'\\'; });
        EXPECT_EQ(files, set == &damaged ? 120u : 240u);
        if (set == &entries) {
            EXPECT_NE(std::find(calls[1].begin(), calls[1].end(), "retry 39"), calls[1].end());
        }
        RemoveTree(L"\\\\?\\" + W(dest + "0"));
        RemoveTree(L"\\\\?\\" + W(dest + "1"));
    }
}

TEST_F(UnzipWin, HostileNamesWriteNothingOutsideTheDestination)
{
    const char *names[] = {"..\\evil.txt", "C:evil.txt", "sub\\nul.txt", "x.txt:hidden", "\\\\?\\C:\\evil.txt",
                           "sub/. ./evil.txt", "CONOUT$"};
    std::vector<ENTRY> entries;
    for (const char *n : names) {
        ENTRY e;
        e.name = n;
        e.data = "evil";
        entries.push_back(e);
    }
    Archive(entries);
    UNZIPPER zip;
    ASSERT_TRUE(zip.Open(archive.c_str(), nullptr, nullptr));
    for (size_t i = 0; i < zip.Count(); i++) {
        EXPECT_EQ(zip.Extract(zip.Name(i), dest.c_str()), 0) << zip.Name(i);
        EXPECT_NE(std::string(zip.LastError()).find("refused"), std::string::npos) << zip.LastError();
    }
    // A refused entry makes not even the destination.
    std::vector<std::wstring> inbox = List(L"\\\\?\\" + W(box));
    EXPECT_EQ(inbox, std::vector<std::wstring>({L"test.fil"}));
    EXPECT_EQ(GetFileAttributesW(L"C:\\evil.txt"), INVALID_FILE_ATTRIBUTES);
}

BOOL CALLBACK FindBox(HWND w, LPARAM found)
{
    DWORD pid = 0;
    char cls[32] = "";
    GetWindowThreadProcessId(w, &pid);
    GetClassNameA(w, cls, sizeof cls);
    if (pid == GetCurrentProcessId() && !strcmp(cls, "#32770") && IsWindowVisible(w)) {
        *reinterpret_cast<HWND *>(found) = w;
        return FALSE;
    }
    return TRUE;
}

// Answers the first Yes/No box of this process and records its text.
class BOXANSWER {
public:
    BOXANSWER(int button) : button(button), watcher([this] { Run(); }) {}
    ~BOXANSWER()
    {
        stop = true;
        watcher.join();
    }
    std::string text, caption;

private:
    void Run()
    {
        for (int i = 0; i < 1000 && !stop; i++) {
            HWND box = nullptr;
            EnumWindows(FindBox, reinterpret_cast<LPARAM>(&box));
            if (box) {
                char buf[512] = "";
                GetWindowTextA(box, buf, sizeof buf);
                caption = buf;
                HWND label = nullptr;
                while ((label = FindWindowExA(box, label, "Static", nullptr)) != nullptr) {
                    GetWindowTextA(label, buf, sizeof buf);
                    if (*buf)
                        text = buf;
                }
                PostMessageA(box, WM_COMMAND, button, 0);
                return;
            }
            Sleep(50);
        }
    }
    int button;
    std::atomic<bool> stop{false};
    std::thread watcher;
};

// The installer hands the reader its question: the real Yes/No box.
TEST_F(UnzipWin, TheOverwriteQuestionIsTheRealYesNoBox)
{
    // The texts come from the English language library beside the test.
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string library = std::string(self).substr(0, std::string(self).rfind('\\') + 1) + "setupenglish.dll";
    HMODULE texts = LoadLibraryExA(library.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(texts, nullptr) << library;
    void *saved = App.hResource;
    App.hResource = texts;

    ENTRY notes, plain;
    notes.name = "notes.ini";
    notes.data = "new notes";
    plain.name = "plain.txt";
    plain.data = "new plain";
    Archive({notes, plain});
    CreateDirectoryW(wdest.c_str(), nullptr);
    WriteW(wdest + L"\\notes.ini", "old");
    WriteW(wdest + L"\\plain.txt", "old");
    UNZIPPER zip;
    zip.SetAsk(INSTALLRUN::AskOverwrite, nullptr);
    ASSERT_TRUE(zip.Open(archive.c_str(), nullptr, "NOTES.INI;your own notes|plain.txt"));
    int flag = -1;
    {
        BOXANSWER no(IDNO);
        EXPECT_EQ(zip.Extract("notes.ini", dest.c_str(), &flag), 1);
        EXPECT_EQ(flag, 0);
        EXPECT_EQ(ReadW(wdest + L"\\notes.ini"), "old");
        Sleep(100);
        EXPECT_EQ(no.caption, "Replace file");
        EXPECT_EQ(no.text, "your own notes already exists.\n\nDo you want to replace it?");
    }
    {
        BOXANSWER yes(IDYES);
        EXPECT_EQ(zip.Extract("plain.txt", dest.c_str(), &flag), 1);
        EXPECT_EQ(flag, 1);
        EXPECT_EQ(ReadW(wdest + L"\\plain.txt"), "new plain");
        Sleep(100);
        EXPECT_EQ(yes.text, "plain.txt already exists.\n\nDo you want to replace it?");
    }
    App.hResource = saved;
    FreeLibrary(texts);
}

}  // namespace
