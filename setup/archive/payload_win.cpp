// The containing file of a placed archive, opened through its wide name.
#include <windows.h>

#include <share.h>

#include <string>

#include "setup/archive/payload.h"

namespace PAYLOAD {

FILE *OpenPartFile(const PART &part)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, part.File.c_str(), -1, nullptr, 0);
    if (n <= 0)
        return nullptr;
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, part.File.c_str(), -1, &wide[0], n);
    // Nobody may change the bytes that were checked while they are read.
    return _wfsopen(wide.c_str(), L"rb", _SH_DENYWR);
}

}  // namespace PAYLOAD
