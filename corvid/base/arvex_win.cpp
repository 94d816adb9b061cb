// The log's Windows side: files, debugger output, the line mutex, the report box.
#include <windows.h>

#include "corvid/base/arvexplatform.h"

namespace {
HANDLE LineMutex = nullptr;

HANDLE LineLockHandle()
{
    if (!LineMutex) {
        // Two threads may get here at once; only one mutex is kept.
        HANDLE h = CreateMutexA(nullptr, FALSE, nullptr);
        if (InterlockedCompareExchangePointer((PVOID *)&LineMutex, h, nullptr) != nullptr)
            CloseHandle(h);
    }
    return LineMutex;
}
}  // namespace

namespace ARVEXPLAT {

void *OpenLog(const char *name, int keep, int hard)
{
    HANDLE h = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, keep ? OPEN_ALWAYS : CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | (hard ? FILE_FLAG_WRITE_THROUGH : 0), nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return nullptr;
    if (keep)
        SetFilePointer(h, 0, nullptr, FILE_END);
    return h;
}

void WriteLog(void *file, const char *data, int len)
{
    DWORD written;
    WriteFile((HANDLE)file, data, (DWORD)len, &written, nullptr);
}

void CloseLog(void *file)
{
    CloseHandle((HANDLE)file);
}

void DebugOutput(const char *line)
{
    OutputDebugStringA(line);
}

void LockLine()
{
    WaitForSingleObject(LineLockHandle(), INFINITE);
}

int UnlockLine()
{
    return ReleaseMutex(LineLockHandle()) ? 1 : 0;
}

int MillisecondsSinceMidnight()
{
    SYSTEMTIME t;
    GetLocalTime(&t);
    return ((t.wHour * 60 + t.wMinute) * 60 + t.wSecond) * 1000 + t.wMilliseconds;
}

int MillisecondPart()
{
    SYSTEMTIME t;
    GetLocalTime(&t);
    return t.wMilliseconds;
}

unsigned ThreadId()
{
    return GetCurrentThreadId();
}

int LastError()
{
    return (int)GetLastError();
}

void SetLastError(int code)
{
    ::SetLastError((DWORD)code);
}

int AskContinue(const char *text, const char *caption)
{
    // A box that cannot be shown (no desktop) lets the program go on.
    return MessageBoxA(nullptr, text, caption, MB_ICONERROR | MB_YESNO) != IDNO;
}

void DebugBreakRequest()
{
    // Without a debugger the break would end the program; the caller goes on instead.
    if (IsDebuggerPresent())
        DebugBreak();
}

}  // namespace ARVEXPLAT
