// The uninstaller's guard on whole-tree deletion against the real folders of this
// system, and the removal of a laid-out installation through the real registry.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/shared/hooks.h"
#include "setup/registration/registration.h"
#include "setup/uninstall/uninstallremoval.h"

static std::vector<std::string> HookCalls;

// The removal calls the old-style hook; the test records instead of loading a library.
void SETUPHOOKS::CallSetupHook(int stage, const char *text)
{
    HookCalls.push_back(std::to_string(stage) + " " + (text ? text : "NULL"));
}

void SETUPHOOKS::CallNewSetupHook(int stage, int, HWND, HWND, void *, intptr_t)
{
    HookCalls.push_back("new " + std::to_string(stage));
}

namespace {

std::string ShellFolder(int csidl)
{
    char path[MAX_PATH] = "";
    return SHGetFolderPathA(NULL, csidl, NULL, SHGFP_TYPE_CURRENT, path) == S_OK ? path : "";
}

std::string Parent(const std::string &p)
{
    size_t cut = p.find_last_of('\\');
    return cut == std::string::npos ? p : p.substr(0, cut);
}

std::string TempDir()
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string t = temp;
    if (!t.empty() && t.back() == '\\')
        t.pop_back();
    return t;
}

void MakeFile(const std::string &path)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    DWORD n;
    WriteFile(h, "x", 1, &n, NULL);
    CloseHandle(h);
}

BOOL Exists(const std::string &path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

TEST(UninstallRemoval, SystemAndUserFoldersAreNeverDeletedAsATree)
{
    const int guarded[] = {CSIDL_WINDOWS,  CSIDL_SYSTEM,         CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILES_COMMON,
                           CSIDL_PROFILE,  CSIDL_DESKTOPDIRECTORY, CSIDL_PERSONAL,    CSIDL_COMMON_APPDATA,
                           CSIDL_APPDATA, CSIDL_LOCAL_APPDATA};
    std::vector<std::string> refused = {"C:\\", "C:", "c:/", TempDir(), TempDir() + "\\", Parent(ShellFolder(CSIDL_PROFILE))};
    for (int f : guarded) {
        std::string p = ShellFolder(f);
        ASSERT_FALSE(p.empty()) << f;
        refused.push_back(p);
        refused.push_back(p + "\\");
        char shortp[MAX_PATH];
        if (GetShortPathNameA(p.c_str(), shortp, MAX_PATH))
            refused.push_back(shortp);
    }
    for (const std::string &p : refused)
        EXPECT_FALSE(UNINSTALLREMOVAL::MayDeleteTree(p.c_str())) << p;

    std::string mine = ShellFolder(CSIDL_PROGRAM_FILES) + "\\Arvex Test Product";
    EXPECT_TRUE(UNINSTALLREMOVAL::MayDeleteTree(mine.c_str())) << mine;
    std::string data = ShellFolder(CSIDL_APPDATA) + "\\Arvex Test Data";
    EXPECT_TRUE(UNINSTALLREMOVAL::MayDeleteTree(data.c_str())) << data;
    EXPECT_FALSE(UNINSTALLREMOVAL::MayDeleteTree((mine + "\\..").c_str()));
    EXPECT_FALSE(UNINSTALLREMOVAL::MayDeleteTree("relative\\dir"));
    EXPECT_FALSE(UNINSTALLREMOVAL::MayDeleteTree(""));
}

TEST(UninstallRemoval, RemovesWhatTheRegistrationNamesAndNothingElse)
{
    const char *key = "ArvexRemovalTest";
    std::string dir = TempDir() + "\\arvex-removal-test";
    CreateDirectoryA(dir.c_str(), NULL);
    CreateDirectoryA((dir + "\\bin").c_str(), NULL);
    for (const char *f : {"\\prog.exe", "\\bin\\readme.txt", "\\bin\\tool.dll", "\\mine.txt"})
        MakeFile(dir + f);
    MakeFile(TempDir() + "\\arvex-removal-outside.txt");

    std::string regkey = std::string(REGISTRATION::KEYPATH) + key;
    HKEY hk;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, regkey.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &hk, NULL),
              ERROR_SUCCESS);
    auto set = [&](const char *name, const std::string &value) {
        RegSetValueExA(hk, name, 0, REG_SZ, (const BYTE *)value.c_str(), (DWORD)value.size() + 1);
    };
    set(REGISTRATION::VALUE::PATH, dir);
    set(REGISTRATION::VALUE::FILES, "prog.exe||bin\\readme.txt|bin/tool.dll|..\\arvex-removal-outside.txt|");
    set(REGISTRATION::VALUE::PROTECT, "README.TXT");
    set(REGISTRATION::VALUE::STARTMENU, dir + "\\no such folder");
    RegCloseKey(hk);
    EXPECT_STREQ(REGISTRATION::Read(key, REGISTRATION::VALUE::PATH).Buffer, dir.c_str());
    EXPECT_TRUE(REGISTRATION::Installed(key));

    HookCalls.clear();
    UNINSTALLREMOVAL::JOB job;
    job.ProductKey = key;
    job.InstallDir = dir.c_str();
    job.RemoveAll = FALSE;
    UNINSTALLREMOVAL::RESULT result;
    UNINSTALLREMOVAL::RemoveProduct(job, result);
    EXPECT_FALSE(Exists(dir + "\\prog.exe"));
    EXPECT_FALSE(Exists(dir + "\\bin\\tool.dll"));
    EXPECT_TRUE(Exists(dir + "\\bin\\readme.txt"));
    EXPECT_TRUE(Exists(dir + "\\mine.txt"));
    EXPECT_TRUE(Exists(TempDir() + "\\arvex-removal-outside.txt"));
    ASSERT_EQ(HookCalls.size(), 1u);
    EXPECT_EQ(HookCalls[0], "2 " + dir);

    UNINSTALLREMOVAL::RemoveRegistration(key);
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, regkey.c_str(), 0, KEY_READ, &hk), ERROR_SUCCESS);
    EXPECT_STREQ(REGISTRATION::Read(key, REGISTRATION::VALUE::PATH).Buffer, "");
    EXPECT_FALSE(REGISTRATION::Installed(key));
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, regkey.c_str(), 0, KEY_READ, &hk), ERROR_SUCCESS)
        << "reading a missing registration created it";

    job.RemoveAll = TRUE;
    UNINSTALLREMOVAL::RemoveProduct(job, result);
    EXPECT_FALSE(Exists(dir));
    EXPECT_FALSE(result.InstallTreeRefused);
    DeleteFileA((TempDir() + "\\arvex-removal-outside.txt").c_str());
}
