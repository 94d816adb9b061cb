#include "corvid/base/paths.h"

namespace {

DWORD Attributes(const char *path)
{
    return path && *path ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
}

}  // namespace

namespace PATHS {

BOOL Exists(const char *path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

BOOL IsFile(const char *path)
{
    DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL IsDirectory(const char *path)
{
    // GetFileAttributes, unlike the C library's stat, accepts "C:" and a trailing backslash.
    DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace PATHS
