// The frame's platform side for the native build.
#include <unistd.h>

#include "corvid/frame/app.h"

namespace APPFRAME {

BOOL ChangeDirectory(const char *dir)
{
    return dir && chdir(dir) == 0;
}

}  // namespace APPFRAME
