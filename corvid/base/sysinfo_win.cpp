#include "corvid/base/sysinfo.h"

#include <windows.h>

std::string ModulePath(void *module)
{
    // The call cuts a long path and says so only by filling the buffer: grow until it fits.
    for (DWORD size = MAX_PATH + 1; size <= 32768 * 2; size *= 2) {
        std::string buf(size, '\0');
        DWORD n = GetModuleFileNameA((HMODULE)module, &buf[0], size);
        if (n == 0)
            return std::string();
        if (n < size - 1) {
            buf.resize(n);
            return buf;
        }
    }
    return std::string();
}

std::string SystemErrorText(int code)
{
    char *msg = nullptr;
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, (DWORD)code, 0, (char *)&msg, 0, nullptr);
    std::string text(n > 0 && msg ? msg : "", n > 0 && msg ? n : 0);
    if (msg)
        LocalFree(msg);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text;
}
