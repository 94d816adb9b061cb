#include "corvid/base/sysinfo.h"

#include <climits>
#include <cstring>

#include <unistd.h>

std::string ModulePath(void *)
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n < 0)
        return std::string();
    return std::string(buf, n);
}

std::string SystemErrorText(int code)
{
    return strerror(code);
}
