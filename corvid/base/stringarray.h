// STRINGARRAY: sorted, case-insensitive key/value table and the configuration-file format.
#pragma once

#include "corvid/base/dynarray.h"

class STRINGARRAY {
public:
    int Handle;
    DYNARRAY Keys;
    DYNARRAY Values;
    int LockTable;
    STRING Key;
    // Handed out by Get for a key that no file line could carry; belongs to no entry.
    STRING Rejected;

    STRINGARRAY();
    explicit STRINGARRAY(const STRING &text);  // parses the text form
    virtual ~STRINGARRAY();
    STRINGARRAY(const STRINGARRAY &) = delete;
    STRINGARRAY &operator=(const STRINGARRAY &) = delete;

    // Creates a missing key with a NULL value. A key holding "=", LF or Ctrl-Z, or
    // naming "#Handle" or "#Key", is reported and not created.
    STRING *Get(const char *key);
    int IndexOf(const char *key);
    BOOL HasKey(const char *key);
    BOOL DeleteKey(const char *key);
    void SortKeys();
    STRING ToText();
    BOOL LoadFile(const char *file);
    // FALSE when the file could not be written whole; the old file then stays as it was.
    BOOL SaveFile(const char *file);
};

// Whether a line "key=..." reads back as this key (and not as "#Handle" or "#Key").
BOOL KeyFitsText(const char *key);
