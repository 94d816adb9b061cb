// DYNARRAY: an owned, locked list of STRINGs that grows in fixed steps.
#pragma once

#include "strings.h"

class CRITSECT;

// Base with the list's fields; its Compare is not implemented.
class DYNARRAYBASE {
public:
    CRITSECT *pLock;
    STRING **ppItems;
    int ItemCount;
    int MaxItems;
    int Delta;

    DYNARRAYBASE();
    virtual int Compare(const STRING *a, const STRING *b, int flags);
    virtual ~DYNARRAYBASE();
    DYNARRAYBASE(const DYNARRAYBASE &) = delete;
    DYNARRAYBASE &operator=(const DYNARRAYBASE &) = delete;
};

class DYNARRAY : public DYNARRAYBASE {
public:
    DYNARRAY();
    DYNARRAY(const STRING &text, const char *separators);
    DYNARRAY(const DYNARRAY &src);
    ~DYNARRAY() override;
    DYNARRAY &operator=(const DYNARRAY &) = delete;

    int Compare(const STRING *a, const STRING *b, int flags) override;
    void Clear();
    void CopyFrom(const DYNARRAY &src);
    void Insert(int pos, const STRING &item);
    void Add(const STRING &item);
    void Delete(int pos);
    STRING *Get(int i);
    int Count();
    void Swap(int pos1, int pos2);
    int LoadLines(const char *file, int unescape);

    void Lock();
    void Unlock();
};
