// STRING: the byte string of the library. A NULL string (no block) differs from an
// empty one; blocks grow in adaptive steps and 96-byte blocks are pooled.
#pragma once

#include "corvid/base/types.h"

#define STRINGFLAG_BINARY 1
#define STRINGFLAG_DYNABLOCK 2

#define TOKEN_REST 1
#define TOKEN_NOTNULL 0x10000

class STRING {
public:
    char *Buffer;
    int StrLen;
    int BufLen;
    int BlockSize;
    unsigned Flags;

    STRING();
    STRING(const char *text);
    explicit STRING(int blocksize);
    STRING(const STRING &src);
    ~STRING();
    STRING &operator=(const STRING &src);
    STRING &operator=(const char *text);

    void Free();
    void Make(int l, const void *src);
    void NotNull();
    BOOL IsNull() const { return Buffer == nullptr; }

    char *operator[](int i);
    char *At(int i);
    int Pos(const char *text, int start = 0) const;
    int iPos(const char *text, int start = 0) const;
    BOOL Find(const char *text, int *pos = nullptr, int start = 0) const;
    BOOL iFind(const char *text, int *pos = nullptr, int start = 0) const;

    STRING Mid(int pos, int len = -1) const;
    STRING Left(int n) const;
    STRING Right(int n) const;
    STRING Token(int n, const char *separators, int flags = 0) const;
    STRING Line(int n, int flags = 0) const;
    STRING Word(int n, int flags = 0) const;

    STRING &Append(const char *text, int len = -1);
    STRING &Append(const STRING &s);
    STRING &Truncate(int newlength);
    STRING &CutLeft(int howmany);
    STRING &CutRight(int howmany);
    STRING &InsertChars(int howmany, int pos, char ch);
    STRING &Insert(const char *text, int pos);
    STRING &Replace(const char *from, const char *to, int casesensitive);
    STRING &Strip(char how, const char *chars);
    STRING &ToUpper();
    int Format(const char *fmt, ...)
#ifdef __GNUC__
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    int AppendFormat(const char *fmt, ...)
#ifdef __GNUC__
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    STRING Escape(const char *extra) const;
    STRING Unescape(int tolerant) const;
    STRING ToHex() const;
    STRING ToBase64(int linebreaks) const;
    STRING FromBase64() const;

    BOOL Save(const char *file, const char *mode) const;
    BOOL Load(const char *file, const char *mode);
};

STRING operator||(const STRING &s, const char *text);
STRING operator||(const STRING &s, const STRING &t);

// Hands possibly-NULL text to C-library routines ("<NULL>", or NULL on request).
const char *NullGuard(const char *p, const char *who);
// Compares without regard to case (A..Z only, as the C locale folds). nullaware: NULL
// equals only NULL; else a NULL is reported and compared as "<NULL>".
int StrICmp(const char *a, const char *b, int nullaware);
// text begins (ends) with prefix (tail), without regard to case; a NULL text never does.
BOOL IStartsWith(const char *text, const char *prefix);
BOOL IEndsWith(const STRING &text, const char *tail);
// The value of a hexadecimal digit of either case; -1 for any other character.
int HexDigit(char c);

// Calls visit(start, length) for each line of the first size bytes of text (size -1:
// up to the NUL): a line ends at LF, a CR at its end is not part of it, and the text
// behind the last LF is one more line (empty when text ends with LF). A NULL text has
// no lines.
template <typename VISIT>
void ForEachLine(const char *text, int size, VISIT visit)
{
    if (!text)
        return;
    const char *stop = text;
    if (size < 0)
        while (*stop)
            stop++;
    else
        stop = text + size;
    for (const char *p = text;;) {
        const char *end = p;
        while (end < stop && *end != '\n')
            end++;
        int n = (int)(end - p);
        if (n > 0 && p[n - 1] == '\r')
            n--;
        visit(p, n);
        if (end == stop)
            return;
        p = end + 1;
    }
}
void StringPoolShutdown();
// Free 96-byte blocks the pool holds now (0 once it is closed).
int StringPoolHeld();
