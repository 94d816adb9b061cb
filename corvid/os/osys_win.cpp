// Windows side of OSYS: resource strings, system folders, version, error texts,
// threads, and the event and mutex wrappers.
#include "corvid/os/osys.h"

#include <cstring>

#include "corvid/base/arvex.h"
#include "corvid/base/sysinfo.h"

namespace {

// A handle as the log shows it.
unsigned HandleBits(HANDLE h) { return (unsigned)(uintptr_t)h; }

struct SYSTEMFOLDER {
    int Number;
    HKEY Root;
    const char *Key;
    const char *Value;
};

const char SHELLFOLDERS[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

const SYSTEMFOLDER SystemFolders[] = {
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

// A folder path from a registry value, environment variables expanded, ending in "\\";
// NULL with rc set when it cannot be read.
STRING ReadFolder(HKEY root, const char *key, const char *value, REGSAM view, LONG &rc)
{
    // One byte beyond the 4096 read, so a value stored without its NUL still ends.
    char buf[4096 + 1];
    char expanded[4096];
    STRING result;
    HKEY hk = NULL;
    rc = RegOpenKeyExA(root, key, 0, KEY_READ | view, &hk);
    if (rc == ERROR_SUCCESS) {
        DWORD type = 0;
        DWORD size = 4096;
        rc = RegQueryValueExA(hk, value, NULL, &type, (BYTE *)buf, &size);
        RegCloseKey(hk);
        if (rc == ERROR_SUCCESS) {
            buf[size] = 0;
            DWORD need = ExpandEnvironmentStringsA(buf, expanded, sizeof(expanded));
            if (need == 0 || need > sizeof(expanded)) {
                rc = ERROR_INSUFFICIENT_BUFFER;
            } else {
                result = expanded;
                if (result.StrLen == 0 || result.Buffer[result.StrLen - 1] != '\\')
                    result.Append("\\");
            }
        }
    }
    return result;
}

}  // namespace

STRING OSYS::GetStringFromResource(int number, HMODULE module)
{
    char buf[256];
    STRING result;
    if (LoadStringA(module, (UINT)number, buf, sizeof(buf)) > 0)
        result = buf;
    else
        result = "<STR-ERR>";
    LogPrintfLevel(12, "OSYS::GetStringFromResource %d returns %s\n", number, result.Buffer);
    return result;
}

STRING GetWin32SystemPath(int folder)
{
    HKEY root = HKEY_CURRENT_USER;
    const char *key = SHELLFOLDERS;
    const char *value = "";
    BOOL known = FALSE;
    for (const SYSTEMFOLDER &f : SystemFolders) {
        if (f.Number == folder) {
            root = f.Root;
            key = f.Key;
            value = f.Value;
            known = TRUE;
        }
    }
    if (!known)
        ARVEX_ASSERTF(FALSE, "GetWin32SystemPath %d", folder);

    LONG rc = ERROR_SUCCESS;
    STRING result = ReadFolder(root, key, value, 0, rc);
    ARVEX_ASSERTF_QUIET(rc==ERROR_SUCCESS, "GetWin32SystemPath %d", folder);
    return result;
}

int OSYS::WinVersion()
{
    OSVERSIONINFOA vi;
    memset(&vi, 0, sizeof(vi));
    vi.dwOSVersionInfoSize = sizeof(vi);
    if (!GetVersionExA(&vi) || vi.dwPlatformId != VER_PLATFORM_WIN32_NT)
        return 0;
    return vi.dwMajorVersion == 5 ? 2 : 1;
}

STRING OSYS::ErrorText(int code)
{
    DWORD err = code == -4711 ? GetLastError() : (DWORD)code;
    // At most 255 characters, as the callers' texts have always been.
    std::string system = SystemErrorText((int)err).substr(0, 255);
    STRING text(system.empty() ? "<no error>" : system.c_str());
    text.Strip('R', "\r\n");
    return text;
}

HANDLE OSYS::CreateThread(THREADROUTINE routine, void *arg)
{
    DWORD id = 0;
    // The size is the stack's initial commitment; the reservation stays the program's
    // default, so deep callers with 8 KB buffers do not run off the end.
    HANDLE h = ::CreateThread(NULL, 32768, routine, arg, 0, &id);
    LogPrintf("OSYS::CreateThread returned %08x\n", HandleBits(h));
    return h;
}

BOOL OSYS::WaitThread(HANDLE hThread, int timeout)
{
    if (timeout != 0)
        LogPrintf("OSYS::WaitThread hThread=%08x, timeout= %d\n", HandleBits(hThread), timeout);
    ARVEX_ASSERT(hThread!=NULL, NULL);
    DWORD rc = WaitForSingleObject(hThread, (DWORD)timeout);
    if (rc == WAIT_OBJECT_0) {
        CloseHandle(hThread);
        return TRUE;
    }
    if (timeout != 0)
        LogPrintf("OSYS::WaitThread hThread=%08x timeout= %d failed\n", HandleBits(hThread), timeout);
    return FALSE;
}

EVENTSEM::EVENTSEM(BOOL signalled)
{
    hev = CreateEventA(NULL, TRUE, signalled, NULL);
    LogPrintfLevel(7, "EVENTSEM::EVENTSEM created %08x\n", HandleBits(hev));
    ARVEX_ASSERT(this->hev, NULL);
}

EVENTSEM::~EVENTSEM()
{
    BOOL ok = CloseHandle(hev);
    LogPrintfLevel(12, "EVENTSEM::~EVENTSEM deleted %08x\n", HandleBits(hev));
    ARVEX_ASSERT(ok, NULL);
}

BOOL EVENTSEM::Set()
{
    BOOL ok = SetEvent(hev);
    LogPrintfLevel(12, "EVENTSEM::Set %08x\n", HandleBits(hev));
    ARVEX_ASSERT(ok, NULL);
    return ok;
}

BOOL EVENTSEM::Reset()
{
    BOOL ok = ResetEvent(hev);
    LogPrintfLevel(12, "EVENTSEM::Reset %08x\n", HandleBits(hev));
    ARVEX_ASSERT(ok, NULL);
    return ok;
}

BOOL EVENTSEM::Wait(int timeout)
{
    DWORD rc = WaitForSingleObject(hev, (DWORD)timeout);
    LogPrintfLevel(12, "EVENTSEM::Wait %08x rc=%d\n", HandleBits(hev), (int)rc);
    ARVEX_ASSERT(rc!=WAIT_FAILED, NULL);
    return rc == WAIT_OBJECT_0;
}

MUTEXSEM::MUTEXSEM(BOOL owned, const char *name)
{
    hmux = CreateMutexA(NULL, owned, name);
    LogPrintfLevel(11, "MUTEXSEM::MUTEXSEM created %08x, name= %s\n", HandleBits(hmux),
                   NullGuard(name, "MUTEXSEM name"));
    ARVEX_ASSERT(this->hmux, NULL);
}

MUTEXSEM::~MUTEXSEM()
{
    LogPrintfLevel(11, "MUTEXSEM::MUTEXSEM delete %08x\n", HandleBits(hmux));
    BOOL ok = CloseHandle(hmux);
    ARVEX_ASSERT(ok, NULL);
}

BOOL MUTEXSEM::Request(int timeout)
{
    DWORD rc = hmux ? WaitForSingleObject(hmux, (DWORD)timeout) : WAIT_FAILED;
    LogPrintfLevel(11, "MUTEXSEM::MUTEXSEM obtained %08x rc= %d\n", HandleBits(hmux), (int)rc);
    ARVEX_ASSERT(rc!=WAIT_FAILED, NULL);
    // An abandoned mutex is owned now although the caller is told it is not: give it
    // back, or nobody could ever obtain it again.
    if (rc == WAIT_ABANDONED)
        ReleaseMutex(hmux);
    return rc == WAIT_OBJECT_0;
}

BOOL MUTEXSEM::Release()
{
    BOOL ok = ReleaseMutex(hmux);
    LogPrintfLevel(11, "MUTEXSEM::MUTEXSEM released %08x rc= %d\n", HandleBits(hmux), ok);
    ARVEX_ASSERT(ok, NULL);
    return ok;
}

STRING OSYS::ProgramFiles64()
{
    LONG rc = ERROR_SUCCESS;
    STRING dir = ReadFolder(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
                            KEY_WOW64_64KEY, rc);
    LogPrintf("OSYS::ProgramFiles64 %s\n", NullGuard(dir.Buffer, "none"));
    return dir;
}

STRING OSYS::LocalAppData()
{
    LONG rc = ERROR_SUCCESS;
    STRING dir = ReadFolder(HKEY_CURRENT_USER, SHELLFOLDERS, "Local AppData", 0, rc);
    LogPrintf("OSYS::LocalAppData %s\n", NullGuard(dir.Buffer, "none"));
    return dir;
}

BOOL OSYS::Is64BitWindows()
{
    typedef BOOL(WINAPI * ISWOW64PROCESS)(HANDLE, PBOOL);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    ISWOW64PROCESS iswow64 = kernel ? (ISWOW64PROCESS)(void *)GetProcAddress(kernel, "IsWow64Process") : NULL;
    BOOL wow64 = FALSE;
    if (iswow64 && !iswow64(GetCurrentProcess(), &wow64))
        wow64 = FALSE;
    return wow64;
}

BOOL OSYS::IsElevated()
{
    HANDLE token = NULL;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return FALSE;
    // TokenElevation (20) exists from Vista on; before it every administrator is elevated.
    DWORD elevated = 0, size = 0;
    BOOL known = GetTokenInformation(token, (TOKEN_INFORMATION_CLASS)20, &elevated, sizeof(elevated), &size);
    CloseHandle(token);
    if (known)
        return elevated != 0;
    SID_IDENTIFIER_AUTHORITY nt = {SECURITY_NT_AUTHORITY};
    PSID admins = NULL;
    BOOL member = FALSE;
    if (AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                 &admins)) {
        if (!CheckTokenMembership(NULL, admins, &member))
            member = FALSE;
        FreeSid(admins);
    }
    return member;
}

FSREDIRECTIONOFF::FSREDIRECTIONOFF() : Old(NULL), Off(FALSE)
{
    typedef BOOL(WINAPI * DISABLEREDIRECTION)(PVOID *);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    DISABLEREDIRECTION disable =
        kernel ? (DISABLEREDIRECTION)(void *)GetProcAddress(kernel, "Wow64DisableWow64FsRedirection") : NULL;
    if (disable && OSYS::Is64BitWindows())
        Off = disable(&Old);
    LogPrintf("FSREDIRECTIONOFF %s\n", Off ? "off" : "unchanged");
}

FSREDIRECTIONOFF::~FSREDIRECTIONOFF()
{
    typedef BOOL(WINAPI * REVERTREDIRECTION)(PVOID);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    REVERTREDIRECTION revert =
        kernel ? (REVERTREDIRECTION)(void *)GetProcAddress(kernel, "Wow64RevertWow64FsRedirection") : NULL;
    if (Off && revert)
        revert(Old);
}
