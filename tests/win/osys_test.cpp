// OSYS services on the real Win32 interface (under Wine): resource strings from a
// string-table DLL, system folders from the real registry, the version through Wine's
// per-program version setting, error texts, threads, events and mutexes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "corvid/base/arvex.h"
#include "corvid/os/osys.h"
#include "osystest.h"

namespace {

std::string HandleText(HANDLE h)
{
    char buf[16];
    snprintf(buf, sizeof(buf), "%08x", (unsigned)(uintptr_t)h);
    return buf;
}

std::string Str(const STRING &s) { return s.IsNull() ? "<null>" : std::string(s.Buffer, s.StrLen); }

// ---- resource strings

class ResourceStrings : public ::testing::Test {
protected:
    void SetUp() override
    {
        Module = LoadLibraryA((ProgramDirectory() + "\\win_osys_strings.dll").c_str());
        ASSERT_NE(Module, nullptr);
    }
    void TearDown() override { FreeLibrary(Module); }
    HMODULE Module = nullptr;
};

TEST_F(ResourceStrings, LoadsByNumberWithinTheLimit)
{
    std::string s255, s300;
    for (int i = 0; i < 255; i++)
        s255 += (char)('a' + i % 26);
    for (int i = 0; i < 300; i++)
        s300 += (char)('A' + i % 26);
    const struct {
        int Number;
        std::string Expected;
    } cases[] = {
        {1, "Hello from the table"},
        {17, "Seventeen"},
        {2, s255},
        {3, s300.substr(0, 255)},  // at most 255 characters
        {4, "<STR-ERR>"},           // empty
        {99, "<STR-ERR>"},          // missing
    };
    for (const auto &c : cases)
        EXPECT_EQ(Str(OSYS::GetStringFromResource(c.Number, Module)), c.Expected) << c.Number;
}

TEST_F(ResourceStrings, LogsEachLoad)
{
    LogCapture log;
    OSYS::GetStringFromResource(17, Module);
    OSYS::GetStringFromResource(98, Module);
    EXPECT_TRUE(log.Contains("OSYS::GetStringFromResource 17 returns Seventeen\r\n")) << log.Text();
    EXPECT_TRUE(log.Contains("OSYS::GetStringFromResource 98 returns <STR-ERR>\r\n")) << log.Text();
}

// ---- system folders

const char SHELLFOLDERS[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Replaces one registry value for the lifetime of the object and restores it after.
class SavedValue {
public:
    SavedValue(HKEY root, const char *key, const char *value) : Value(value)
    {
        RegCreateKeyExA(root, key, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &Key, NULL);
        DWORD size = sizeof(Data);
        Existed = RegQueryValueExA(Key, value, NULL, &Type, Data, &size) == ERROR_SUCCESS;
        Size = size;
    }
    ~SavedValue()
    {
        if (Existed)
            RegSetValueExA(Key, Value, 0, Type, Data, Size);
        else
            RegDeleteValueA(Key, Value);
        RegCloseKey(Key);
    }
    void Set(DWORD type, const std::string &text)
    {
        ASSERT_EQ(RegSetValueExA(Key, Value, 0, type, (const BYTE *)text.c_str(), (DWORD)text.size() + 1),
                  ERROR_SUCCESS);
    }
    void Remove() { RegDeleteValueA(Key, Value); }

private:
    HKEY Key = NULL;
    const char *Value;
    bool Existed = false;
    DWORD Type = 0;
    BYTE Data[8192];
    DWORD Size = 0;
};

TEST(SystemPath, EachNumberReadsItsOwnValue)
{
    const struct {
        int Number;
        HKEY Root;
        const char *Key;
        const char *Value;
    } table[] = {
        {0, HKEY_CURRENT_USER, SHELLFOLDERS, "Programs"},
        {1, HKEY_CURRENT_USER, SHELLFOLDERS, "Startup"},
        {2, HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir"},
        {5, HKEY_CURRENT_USER, SHELLFOLDERS, "AppData"},
        {6, HKEY_CURRENT_USER, SHELLFOLDERS, "Personal"},
        {7, HKEY_CURRENT_USER, SHELLFOLDERS, "My Pictures"},
        {8, HKEY_CURRENT_USER, SHELLFOLDERS, "Desktop"},
        {10, HKEY_LOCAL_MACHINE, SHELLFOLDERS, "Common Programs"},
        {11, HKEY_LOCAL_MACHINE, SHELLFOLDERS, "Common Start Menu"},
    };
    ReportRecorder reports;
    for (const auto &f : table) {
        SavedValue saved(f.Root, f.Key, f.Value);
        std::string dir = "C:\\corvid folder " + std::to_string(f.Number);
        saved.Set(REG_SZ, dir);
        EXPECT_EQ(Str(GetWin32SystemPath(f.Number)), dir + "\\") << f.Value;
        saved.Set(REG_SZ, dir + "\\");
        EXPECT_EQ(Str(GetWin32SystemPath(f.Number)), dir + "\\") << f.Value;
    }
    EXPECT_TRUE(reports.Reports.empty());
}

TEST(SystemPath, ExpandsEnvironmentVariables)
{
    char profile[MAX_PATH];
    ASSERT_GT(GetEnvironmentVariableA("USERPROFILE", profile, sizeof(profile)), 0u);
    SavedValue saved(HKEY_CURRENT_USER, SHELLFOLDERS, "Desktop");
    for (DWORD type : {REG_EXPAND_SZ, REG_SZ}) {
        saved.Set(type, "%USERPROFILE%\\Desktop");
        EXPECT_EQ(Str(GetWin32SystemPath(8)), std::string(profile) + "\\Desktop\\");
    }
}

TEST(SystemPath, FailuresGiveNullAndAreReported)
{
    ReportRecorder reports;
    SavedValue saved(HKEY_CURRENT_USER, SHELLFOLDERS, "My Pictures");
    saved.Remove();
    EXPECT_TRUE(GetWin32SystemPath(7).IsNull());
    ASSERT_EQ(reports.Reports.size(), 1u);
    EXPECT_EQ(reports.Reports[0].Condition, "rc==ERROR_SUCCESS");
    EXPECT_EQ(reports.Reports[0].Info, "GetWin32SystemPath 7");

    // An expansion longer than its buffer is a failure, not a cut-off path.
    SetEnvironmentVariableA("CORVIDLONG", std::string(100, 'v').c_str());
    std::string huge;
    while (huge.size() < 3900)
        huge += "%CORVIDLONG%";
    saved.Set(REG_EXPAND_SZ, huge);
    reports.Reports.clear();
    EXPECT_TRUE(GetWin32SystemPath(7).IsNull());
    EXPECT_EQ(reports.Conditions(), std::vector<std::string>{"rc==ERROR_SUCCESS"});

    // The 4096-byte buffers: a value that fills one exactly still works, a longer one fails.
    std::string full = "C:\\" + std::string(4092, 'p');
    saved.Set(REG_SZ, full);
    EXPECT_EQ(Str(GetWin32SystemPath(7)), full + "\\");
    saved.Set(REG_SZ, full + "q");
    reports.Reports.clear();
    EXPECT_TRUE(GetWin32SystemPath(7).IsNull());
    EXPECT_EQ(reports.Conditions(), std::vector<std::string>{"rc==ERROR_SUCCESS"});
}

TEST(SystemPath, UndefinedNumbersAreReportedAndReadTheDefaultValue)
{
    SavedValue saved(HKEY_CURRENT_USER, SHELLFOLDERS, "");
    saved.Remove();
    for (int n : {3, 4, 9, 12, -1}) {
        ReportRecorder reports;
        EXPECT_TRUE(GetWin32SystemPath(n).IsNull()) << n;
        EXPECT_EQ(reports.Conditions(), (std::vector<std::string>{"FALSE", "rc==ERROR_SUCCESS"})) << n;
    }
}

// The folders of a per-user or a 64-bit installation. The test prefix is 32-bit Windows:
// no WOW64, so the 64-bit program files are the program files.
TEST(SystemPath, SixtyFourBitProgramFilesAndLocalData)
{
    EXPECT_FALSE(OSYS::Is64BitWindows());
    EXPECT_EQ(Str(OSYS::ProgramFiles64()), Str(GetWin32SystemPath(2)));
    SavedValue saved(HKEY_CURRENT_USER, SHELLFOLDERS, "Local AppData");
    saved.Set(REG_EXPAND_SZ, "%USERPROFILE%\\Local data");
    char profile[MAX_PATH];
    ASSERT_GT(GetEnvironmentVariableA("USERPROFILE", profile, sizeof(profile)), 0u);
    EXPECT_EQ(Str(OSYS::LocalAppData()), std::string(profile) + "\\Local data\\");
    FSREDIRECTIONOFF off;  // nothing to turn off on 32-bit Windows, and nothing breaks
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("C:\\windows\\system32\\kernel32.dll"));
}

// ---- version

TEST(WinVersion, FollowsTheReportedWindowsVersion)
{
    // Wine reports the version configured for a program's file name.
    const struct {
        const char *Setting;
        int Expected;
    } cases[] = {{"win98", 0}, {"nt40", 1}, {"win2k", 2}, {"winxp", 2}, {"win7", 1}, {"win10", 1}};
    ScratchDir dir;
    std::string child = ProgramDirectory() + "\\win_osys_child.exe";
    for (const auto &c : cases) {
        std::string exe = std::string("corvidver-") + std::to_string(GetCurrentProcessId()) + "-" + c.Setting + ".exe";
        ASSERT_TRUE(CopyFileA(child.c_str(), (dir / exe).c_str(), FALSE));
        std::string key = "Software\\Wine\\AppDefaults\\" + exe;
        HKEY hk;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &hk, NULL),
                  ERROR_SUCCESS);
        RegSetValueExA(hk, "Version", 0, REG_SZ, (const BYTE *)c.Setting, (DWORD)strlen(c.Setting) + 1);
        RegCloseKey(hk);
        EXPECT_EQ(RunProgram(dir / exe, "winversion", nullptr), c.Expected) << c.Setting;
        RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
    }
    int own = OSYS::WinVersion();
    EXPECT_TRUE(own == 1 || own == 2) << own;
}

// ---- error texts

TEST(ErrorText, SystemTextsWithoutLineEnds)
{
    STRING notfound = OSYS::ErrorText(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(notfound.IsNull());
    std::string text = Str(notfound);
    EXPECT_NE(text, "<no error>");
    EXPECT_NE(text.find("not found"), std::string::npos) << text;
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), '\r');

    EXPECT_EQ(Str(OSYS::ErrorText(0x7ffffff0)), "<no error>");

    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(Str(OSYS::ErrorText(-4711)), Str(OSYS::ErrorText(ERROR_ACCESS_DENIED)));
}

TEST(ErrorText, MessagesWithInsertsAreTakenAsTheyStand)
{
    // Some system texts carry %1-style inserts, and no values are ever passed for them.
    int withInserts = 0;
    for (int code = 0; code < 16000; code++) {
        std::string text = Str(OSYS::ErrorText(code));
        ASSERT_FALSE(text.empty()) << code;
        EXPECT_TRUE(text.back() != '\n' && text.back() != '\r') << code;
        EXPECT_LE(text.size(), 255u) << code;
        if (text.find("%1") != std::string::npos)
            withInserts++;
    }
    EXPECT_GT(withInserts, 0);
}

// ---- threads

DWORD WINAPI UseDeepStack(void *arg)
{
    // Far more than 32 KB of stack: the size given is a commitment, not a limit.
    volatile char big[256 * 1024];
    big[0] = 1;
    big[sizeof(big) - 1] = 2;
    *(LONG *)arg = big[0] + big[sizeof(big) - 1];
    return 0;
}

TEST(Threads, StartAndWait)
{
    LogCapture log;
    EVENTSEM go(FALSE);
    THREADDATA d = {&go, 0, 0};
    HANDLE h = OSYS::CreateThread(WaitForGo, &d);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(log.Contains("OSYS::CreateThread returned " + HandleText(h) + "\r\n")) << log.Text();

    // Time-out 0 only tests: no log lines, and the handle stays usable.
    EXPECT_FALSE(OSYS::WaitThread(h, 0));
    EXPECT_FALSE(log.Contains("OSYS::WaitThread")) << log.Text();
    EXPECT_TRUE(HandleIsOpen(h));

    EXPECT_FALSE(OSYS::WaitThread(h, 20));
    EXPECT_TRUE(log.Contains("OSYS::WaitThread hThread=" + HandleText(h) + ", timeout= 20\r\n")) << log.Text();
    EXPECT_TRUE(log.Contains("OSYS::WaitThread hThread=" + HandleText(h) + " timeout= 20 failed\r\n"))
        << log.Text();
    EXPECT_TRUE(HandleIsOpen(h));

    go.Set();
    EXPECT_TRUE(OSYS::WaitThread(h, -1));
    EXPECT_EQ(d.Ran, 1);
    EXPECT_FALSE(HandleIsOpen(h));
}

TEST(Threads, StackReachesBeyondTheCommitment)
{
    LONG result = 0;
    HANDLE h = OSYS::CreateThread(UseDeepStack, &result);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(OSYS::WaitThread(h, -1));
    EXPECT_EQ(result, 3);
}

TEST(Threads, WaitingForNoThreadIsReported)
{
    ReportRecorder reports;
    EXPECT_FALSE(OSYS::WaitThread(NULL, 0));
    EXPECT_EQ(reports.Conditions(), std::vector<std::string>{"hThread!=NULL"});
}

// ---- events

TEST(Events, ManualResetSemantics)
{
    EVENTSEM on(TRUE);
    EXPECT_TRUE(on.Wait(0));
    EXPECT_TRUE(on.Wait(0));  // stays signalled
    EXPECT_TRUE(on.Reset());
    EXPECT_FALSE(on.Wait(0));
    EXPECT_FALSE(on.Wait(10));

    EVENTSEM off(FALSE);
    EXPECT_FALSE(off.Wait(0));
    THREADDATA d = {&off, 0, 0};
    HANDLE h = OSYS::CreateThread(WaitForGo, &d);
    EXPECT_TRUE(off.Set());
    EXPECT_TRUE(OSYS::WaitThread(h, -1));
    EXPECT_EQ(d.Ran, 1);
    EXPECT_TRUE(off.Wait(0));
}

TEST(Events, LogLines)
{
    LogCapture log;
    std::string hev;
    {
        EVENTSEM ev(FALSE);
        hev = HandleText(ev.hev);
        ev.Set();
        ev.Wait(0);
        ev.Reset();
        ev.Wait(0);
    }
    for (const std::string &line :
         {"EVENTSEM::EVENTSEM created " + hev, "EVENTSEM::Set " + hev, "EVENTSEM::Wait " + hev + " rc=0",
          "EVENTSEM::Reset " + hev, "EVENTSEM::Wait " + hev + " rc=258", "EVENTSEM::~EVENTSEM deleted " + hev})
        EXPECT_TRUE(log.Contains(line + "\r\n")) << line << "\n" << log.Text();
}

TEST(Events, FailuresAreReported)
{
    ReportRecorder reports;
    EVENTSEM ev(FALSE);
    HANDLE kept = ev.hev;
    ev.hev = NULL;
    EXPECT_FALSE(ev.Set());
    EXPECT_FALSE(ev.Reset());
    EXPECT_FALSE(ev.Wait(0));
    ev.hev = kept;
    EXPECT_EQ(reports.Conditions(), (std::vector<std::string>{"ok", "ok", "rc!=WAIT_FAILED"}));
}

// ---- mutexes

struct MUTEXDATA {
    MUTEXSEM *Mutex;
    BOOL Result;
};

DWORD WINAPI RequestAndVanish(void *arg)
{
    MUTEXDATA *d = (MUTEXDATA *)arg;
    d->Result = d->Mutex->Request(-1);
    return 0;  // ends without releasing
}

DWORD WINAPI RequestOnce(void *arg)
{
    MUTEXDATA *d = (MUTEXDATA *)arg;
    d->Result = d->Mutex->Request(0);
    if (d->Result)
        d->Mutex->Release();
    return 0;
}

BOOL RequestFromOtherThread(MUTEXSEM *m)
{
    MUTEXDATA d = {m, -1};
    HANDLE h = OSYS::CreateThread(RequestOnce, &d);
    OSYS::WaitThread(h, -1);
    return d.Result;
}

TEST(Mutexes, OwnershipAcrossThreads)
{
    MUTEXSEM m(TRUE, NULL);
    EXPECT_FALSE(RequestFromOtherThread(&m));
    EXPECT_TRUE(m.Request(0));  // re-entrant for its owner
    EXPECT_TRUE(m.Release());
    EXPECT_TRUE(m.Release());
    EXPECT_TRUE(RequestFromOtherThread(&m));
}

TEST(Mutexes, NamedMutexIsShared)
{
    std::string name = "CorvidTest-mutex-" + std::to_string(GetCurrentProcessId());
    MUTEXSEM first(TRUE, name.c_str());
    MUTEXSEM second(FALSE, name.c_str());
    EXPECT_NE(first.hmux, second.hmux);
    EXPECT_FALSE(RequestFromOtherThread(&second));
    EXPECT_TRUE(first.Release());
    EXPECT_TRUE(RequestFromOtherThread(&second));
}

TEST(Mutexes, AbandonedMutexIsNotObtainedAndNotLost)
{
    LogCapture log;
    MUTEXSEM m(FALSE, NULL);
    MUTEXDATA d = {&m, FALSE};
    HANDLE h = OSYS::CreateThread(RequestAndVanish, &d);
    ASSERT_TRUE(OSYS::WaitThread(h, -1));
    ASSERT_TRUE(d.Result);

    EXPECT_FALSE(m.Request(-1));
    EXPECT_TRUE(log.Contains("MUTEXSEM::MUTEXSEM obtained " + HandleText(m.hmux) + " rc= 128\r\n")) << log.Text();
    // Not left owned by the caller that was told it had not got it.
    EXPECT_TRUE(RequestFromOtherThread(&m));
    EXPECT_TRUE(m.Request(0));
    EXPECT_TRUE(m.Release());
}

TEST(Mutexes, LogLinesAndFailures)
{
    LogCapture log;
    ReportRecorder reports;
    std::string hmux;
    {
        MUTEXSEM m(FALSE, "CorvidTest-named");
        hmux = HandleText(m.hmux);
        EXPECT_TRUE(m.Request(0));
        EXPECT_TRUE(m.Release());
        EXPECT_FALSE(m.Release());  // not owned any more
        HANDLE kept = m.hmux;
        m.hmux = NULL;
        EXPECT_FALSE(m.Request(0));
        m.hmux = kept;
    }
    MUTEXSEM unnamed(FALSE, NULL);
    for (const std::string &line :
         {"MUTEXSEM::MUTEXSEM created " + hmux + ", name= CorvidTest-named",
          "MUTEXSEM::MUTEXSEM obtained " + hmux + " rc= 0", "MUTEXSEM::MUTEXSEM released " + hmux + " rc= 1",
          "MUTEXSEM::MUTEXSEM released " + hmux + " rc= 0", std::string("MUTEXSEM::MUTEXSEM obtained 00000000 rc= -1"),
          "MUTEXSEM::MUTEXSEM delete " + hmux,
          "MUTEXSEM::MUTEXSEM created " + HandleText(unnamed.hmux) + ", name= <NULL>"})
        EXPECT_TRUE(log.Contains(line + "\r\n")) << line << "\n" << log.Text();
    EXPECT_EQ(reports.Conditions(), (std::vector<std::string>{"ok", "rc!=WAIT_FAILED"}));
}

}  // namespace
