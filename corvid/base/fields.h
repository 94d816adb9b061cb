// The fields of a list such as "a.txt|b.txt;Notes|", separated by one character ("|"
// unless told): FIELDS hands them out in order, empty fields too; ListFields gives the
// non-empty ones. A null list has no field, an empty one a single empty field, and an
// embedded NUL ends the list, as it ends STRING::Token.
#pragma once

#include <vector>

#include "corvid/base/strings.h"

class FIELDS {
public:
    explicit FIELDS(const STRING &list, char separator = '|');
    // The next field into field; FALSE, and field untouched, after the last.
    BOOL Next(STRING &field);

private:
    STRING List;
    char Separator;
    int Start;
    int End;
};

std::vector<STRING> ListFields(const STRING &list, char separator = '|');
