#include "corvid/base/fields.h"

#include <cstring>

FIELDS::FIELDS(const STRING &list, char separator) : List(list), Separator(separator), Start(0), End(-1)
{
    if (List.Buffer) {
        const char *nul = static_cast<const char *>(memchr(List.Buffer, 0, static_cast<size_t>(List.StrLen)));
        End = nul ? static_cast<int>(nul - List.Buffer) : List.StrLen;
    }
}

BOOL FIELDS::Next(STRING &field)
{
    if (Start > End)
        return FALSE;
    const char *from = List.Buffer + Start;
    const char *sep = static_cast<const char *>(memchr(from, Separator, static_cast<size_t>(End - Start)));
    int length = sep ? static_cast<int>(sep - from) : End - Start;
    field.Make(length, from);
    Start += length + 1;
    return TRUE;
}

std::vector<STRING> ListFields(const STRING &list, char separator)
{
    std::vector<STRING> fields;
    FIELDS all(list, separator);
    STRING field;
    while (all.Next(field))
        if (field.StrLen > 0)
            fields.push_back(field);
    return fields;
}
