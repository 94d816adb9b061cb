#include "setup/archive/payload.h"

namespace PAYLOAD {

FILE *OpenPartFile(const PART &part)
{
    return fopen(part.File.c_str(), "rb");
}

}  // namespace PAYLOAD
