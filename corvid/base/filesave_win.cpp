// The Windows side of the safe save: the move replaces the old file and returns only
// when it is on the disk.
#include <windows.h>

#include "corvid/base/filesave.h"

BOOL FILESAVEPLAT::WriteAndMove(const char *temp, const char *file, const char *data, int len)
{
    HANDLE h = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    bool ok = true;
    while (ok && len > 0) {
        DWORD written = 0;
        ok = WriteFile(h, data, static_cast<DWORD>(len), &written, nullptr) && written > 0;
        data += written;
        len -= static_cast<int>(written);
    }
    ok = ok && FlushFileBuffers(h);
    ok = CloseHandle(h) && ok;
    if (ok)
        ok = MoveFileExA(temp, file, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok) {
        DeleteFileA(temp);
        return FALSE;
    }
    return TRUE;
}
