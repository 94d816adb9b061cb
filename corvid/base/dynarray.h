// DYNARRAY: an owned, locked list of STRINGs that grows in fixed steps.
#pragma once

#include "corvid/base/strings.h"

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

protected:
    // A lock and a table of the given number of NULL slots.
    explicit DYNARRAYBASE(int slots);
    void DestroyItems();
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
    // A position outside 0 .. ItemCount is reported and nothing is inserted.
    void Insert(int pos, const STRING &item);
    void Add(const STRING &item);
    // Room for at least slots items, grown in whole steps of Delta at once, so that a
    // caller who knows the count does not copy the table once a step.
    void Reserve(int slots);
    // Positions outside the items are reported and change nothing.
    void Delete(int pos);
    STRING *Get(int i);
    int Count();
    void Swap(int pos1, int pos2);
    // Appends the lines of a text file (CR LF or LF ends a line, Ctrl-Z ends the text).
    int LoadLines(const char *file, int unescape);

    void Lock();
    void Unlock();
};

// Text-mode file contents, converted the same way on every platform: files are read
// and written as bytes, CR LF on disk is LF in the text and a Ctrl-Z byte ends it.
STRING TextFromDisk(const STRING &bytes);
STRING TextToDisk(const STRING &text);
