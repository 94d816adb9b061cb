#include "corvid/base/paths.h"

#include <cstring>

namespace PATHS {

BOOL IsSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

int LastSeparator(const char *path)
{
    int last = -1;
    for (int i = 0; path && path[i]; i++)
        if (IsSeparator(path[i]))
            last = i;
    return last;
}

STRING DirectoryPart(const char *path, BOOL keeproot)
{
    int len = LastSeparator(path);
    if (len < 0)
        return STRING(".");
    char cut = path[len];
    if (keeproot && (cut == '\\' || cut == '/') && (len == 0 || (len == 2 && path[1] == ':')))
        len++;
    STRING dir;
    dir.Make(len, path);
    return dir;
}

STRING NamePart(const STRING &path)
{
    int i = LastSeparator(path.Buffer);
    return i < 0 ? path : path.Mid(i + 1);
}

STRING JoinPath(const STRING &dir, const char *name, const char *separator, BOOL slashends)
{
    STRING path(dir);
    path.NotNull();
    char last = path.StrLen > 0 ? path.Buffer[path.StrLen - 1] : 0;
    if (!(last == separator[0] || (slashends && (last == '\\' || last == '/'))))
        path.Append(separator);
    path.Append(name);
    return path;
}

}  // namespace PATHS
