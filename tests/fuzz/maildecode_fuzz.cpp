// The decoder's reading of a received mail or attachment: MIME parts, transfer
// encodings, the envelope lines and their decryption.
#include "mailparts.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string mail(reinterpret_cast<const char *>(data), size);
    OPENRESULT r = OpenMail(mail, "AYR9KD22H62DAsDOQJ0PHVHrjXnf4Et5");
    if (r.Result == 0 && r.Text.size() > size)
        __builtin_trap();
    return 0;
}
