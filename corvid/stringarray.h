// STRINGARRAY: sorted, case-insensitive key/value table and the configuration-file format.
#pragma once

#include "dynarray.h"

class STRINGARRAY {
public:
    int Handle;
    DYNARRAY Keys;
    DYNARRAY Values;
    int LockTable;
    STRING Key;

    STRINGARRAY();
    explicit STRINGARRAY(const STRING &text);  // parses the text form
    virtual ~STRINGARRAY();
    STRINGARRAY(const STRINGARRAY &) = delete;
    STRINGARRAY &operator=(const STRINGARRAY &) = delete;

    STRING *Get(const char *key);
    int IndexOf(const char *key);
    BOOL HasKey(const char *key);
    BOOL DeleteKey(const char *key);
    void SortKeys();
    STRING ToText();
    BOOL LoadFile(const char *file);
    BOOL SaveFile(const char *file);
};
