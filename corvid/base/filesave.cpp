#include "corvid/base/filesave.h"

STRING ReplacementName(const char *file)
{
    STRING name(file);
    name.Append(".tmp", 4);
    return name;
}

BOOL SaveReplacing(const char *file, const STRING &bytes)
{
    if (!file || !*file)
        return FALSE;
    STRING temp = ReplacementName(file);
    return FILESAVEPLAT::WriteAndMove(temp.Buffer, file, bytes.Buffer ? bytes.Buffer : "", bytes.StrLen);
}
