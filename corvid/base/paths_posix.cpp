#include "corvid/base/paths.h"

#include <sys/stat.h>

namespace {

bool Stat(const char *path, struct stat *st) { return path && *path && stat(path, st) == 0; }

}  // namespace

namespace PATHS {

BOOL Exists(const char *path)
{
    struct stat st;
    return Stat(path, &st);
}

BOOL IsFile(const char *path)
{
    struct stat st;
    return Stat(path, &st) && !S_ISDIR(st.st_mode);
}

BOOL IsDirectory(const char *path)
{
    struct stat st;
    return Stat(path, &st) && S_ISDIR(st.st_mode);
}

}  // namespace PATHS
