#include "setup/shared/elevation.h"

#include <windows.h>
#include <shellapi.h>

#include <cstring>

#include "corvid/base/arvex.h"
#include "corvid/frame/app.h"
#include "corvid/os/osys.h"
#include "setup/core/installscope.h"

namespace {

// The command line after the program's own name, as the system gave it.
const char *ArgumentsOf(const char *commandline)
{
    const char *p = commandline;
    if (*p == '"') {
        p = strchr(p + 1, '"');
        p = p ? p + 1 : commandline + strlen(commandline);
    } else {
        while (*p && *p != ' ' && *p != '\t')
            p++;
    }
    while (*p == ' ' || *p == '\t')
        p++;
    return p;
}

}  // namespace

namespace ELEVATION {

BOOL IsElevatedChild() { return App.TestArg("ELEVATED"); }

BOOL Needed()
{
    // UAC exists from Vista (6.0) on; before it an administrator needs no second start.
    OSVERSIONINFOA vi;
    memset(&vi, 0, sizeof(vi));
    vi.dwOSVersionInfoSize = sizeof(vi);
    BOOL uac = GetVersionExA(&vi) && vi.dwPlatformId == VER_PLATFORM_WIN32_NT && vi.dwMajorVersion >= 6;
    return !IsElevatedChild() && INSTALLSCOPE::NeedsElevation(false, OSYS::IsElevated(), uac);
}

HANDLE StartElevated(const char *program, const char *args, const char *dir)
{
    SHELLEXECUTEINFOA info;
    memset(&info, 0, sizeof(info));
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = "runas";
    info.lpFile = program;
    info.lpParameters = args;
    info.lpDirectory = dir;
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExA(&info) || !info.hProcess) {
        DWORD error = GetLastError();
        LogPrintf("ELEVATION: %s %s cannot be started: %s\n", program, args, OSYS::ErrorText((int)error).Buffer);
        return NULL;
    }
    LogPrintf("ELEVATION: %s %s started with administrator rights\n", program, args);
    return info.hProcess;
}

int Relaunch(const char *program, const char *extra)
{
    STRING args(ArgumentsOf(GetCommandLineA()));
    if (extra && *extra)
        args.Append(" ").Append(extra);
    args.Append(" -elevated");
    HANDLE process = StartElevated(program, args.Buffer, NULL);
    if (!process)
        return -1;
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code))
        code = (DWORD)-1;
    CloseHandle(process);
    return (int)code;
}

}  // namespace ELEVATION
