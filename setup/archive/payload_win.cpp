// The containing file of a placed archive, opened through its wide name.
#include <windows.h>

#include <share.h>

#include <string>

#include "corvid/base/codepage.h"
#include "setup/archive/payload.h"

namespace PAYLOAD {

FILE *OpenPartFile(const PART &part)
{
    std::wstring wide = WideText(part.File, CODEPAGE_UTF8);
    if (wide.empty())
        return nullptr;
    // Nobody may change the bytes that were checked while they are read.
    return _wfsopen(wide.c_str(), L"rb", _SH_DENYWR);
}

}  // namespace PAYLOAD
