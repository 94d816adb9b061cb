// File-system layer: paths, directory searches and whole-tree operations.
#pragma once

#include "corvid/base/strings.h"

class DYNARRAY;

class FILEPATH {
public:
    STRING Path;
    explicit FILEPATH(const char *text);
    FILEPATH(const char *directory, const char *name);
    BOOL Exists() const;
    BOOL IsDirectory() const;
    STRING Directory() const;
    STRING Name() const;
};

#ifdef _WIN32

class FINDFILE {
public:
    HANDLE hFind;
    STRING *Result;
    WIN32_FIND_DATAA *pResult;
    FINDFILE(const char *pattern, STRING &result);
    ~FINDFILE();
    FINDFILE(const FINDFILE &) = delete;
    FINDFILE &operator=(const FINDFILE &) = delete;
    BOOL Next();
    DWORD Attributes() const;
};

namespace OSYS {
BOOL FileExists(const char *file);
STRING CurrentDirectory();
STRING DirectoryOf(const char *file);
BOOL MakeDirectories(const char *path);
int ListFiles(const char *dir, const char *pattern, DYNARRAY *list, BOOL recurse);
BOOL CopyTree(const char *from, const char *to, const char *pattern, BOOL recurse, BOOL failifexists);
int DeleteTree(const char *dir, const char *pattern, BOOL recurse);
}  // namespace OSYS

#endif
