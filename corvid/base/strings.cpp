#include "corvid/base/strings.h"

#include <atomic>
#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <share.h>
#endif

#include "corvid/base/arvex.h"
#include "corvid/base/lock.h"

#if defined(__SANITIZE_ADDRESS__)
#define CORVID_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVID_ASAN 1
#endif
#endif
#ifdef CORVID_ASAN
#include <sanitizer/asan_interface.h>
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// Block pool: free 96-byte blocks on a stack, so short strings rarely reach the heap.
namespace {

const int POOLBLOCK = 96;
const int POOLSLOTS = 128;
const int POOLKEEP = 127;

char *poolStack[POOLSLOTS];
int poolCount;
std::atomic<bool> poolClosed(false);

CRITSECT *&PoolLock()
{
    static CRITSECT *lock = new CRITSECT;
    return lock;
}

char *TakeBlock(int size)
{
    char *block = nullptr;
    if (size == POOLBLOCK && !poolClosed) {
        CRITSECTLOCK hold(PoolLock());
        if (poolCount > 0) {
            char *ptr = poolStack[--poolCount];
            ARVEX_ASSERT(ptr, nullptr);
            if (ptr) {
                POOL_UNPOISON(ptr, POOLBLOCK);
                memset(ptr, 0, POOLBLOCK);
                block = ptr;
            }
        }
    }
    if (!block)
        block = static_cast<char *>(calloc(static_cast<size_t>(size), 1));
    return block;
}

void GiveBlock(char *block, int size)
{
    if (!block)
        return;
    if (size == POOLBLOCK && !poolClosed) {
        CRITSECTLOCK hold(PoolLock());
        if (poolCount < POOLKEEP) {
            POOL_POISON(block, POOLBLOCK);
            poolStack[poolCount++] = block;
            return;
        }
    }
    free(block);
}

// Lengths past what an int block size can hold cannot be allocated at all.
bool LengthFits(long long l)
{
    if (l >= 0 && l < INT_MAX - 1)
        return true;
    const char *buffer = nullptr;
    ARVEX_ASSERT(buffer, nullptr);
    return false;
}

bool InBlock(const STRING &s, const void *p)
{
    const char *c = static_cast<const char *>(p);
    return s.Buffer && c >= s.Buffer && c < s.Buffer + s.BufLen;
}

// Length of a NUL-terminated text that lies inside the string's own block, never
// looking past the block's end.
int OwnTextLength(const STRING &s, const char *text)
{
    return static_cast<int>(strnlen(text, static_cast<size_t>(s.Buffer + s.BufLen - text)));
}

// Collects output bytes and appends them in runs instead of one by one.
class SINK {
public:
    explicit SINK(STRING &target) : Target(target), Used(0) {}
    ~SINK() { Flush(); }
    void Put(char c)
    {
        if (Used == sizeof(Run))
            Flush();
        Run[Used++] = c;
    }
    void Put(const char *text)
    {
        while (*text)
            Put(*text++);
    }
    void Flush()
    {
        if (Used > 0)
            Target.Append(Run, Used);
        Used = 0;
    }
private:
    STRING &Target;
    char Run[512];
    int Used;
};

const char HEXDIGITS[] = "0123456789abcdef";
const char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char BASE64IN[] = "=ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::atomic<int> failOnNull(0);
thread_local bool reportingNull = false;

FILE *OpenShared(const char *file, const char *mode, bool denyRead)
{
#ifdef _WIN32
    return _fsopen(file, mode, denyRead ? _SH_DENYRW : _SH_DENYWR);
#else
    (void)denyRead;
    return fopen(file, mode);
#endif
}

}  // namespace

STRING::STRING() : Buffer(nullptr), StrLen(0), BufLen(0), BlockSize(96), Flags(0) {}

STRING::STRING(const char *text) : Buffer(nullptr), StrLen(0), BufLen(0), BlockSize(96), Flags(0)
{
    if (text)
        Make(static_cast<int>(strlen(text)), text);
}

STRING::STRING(int blocksize) : Buffer(nullptr), StrLen(0), BufLen(0), BlockSize(blocksize), Flags(0) {}

STRING::STRING(const STRING &src)
    : Buffer(nullptr), StrLen(0), BufLen(0), BlockSize(src.BlockSize), Flags(src.Flags)
{
    if (src.Buffer)
        Make(src.StrLen, src.Buffer);
}

STRING::~STRING()
{
    Free();
}

STRING &STRING::operator=(const STRING &src)
{
    if (this == &src)
        return *this;
    if (!src.Buffer)
        Free();
    else
        Make(src.StrLen, src.Buffer);
    Flags = src.Flags;
    return *this;
}

STRING &STRING::operator=(const char *text)
{
    if (!text)
        Free();
    else if (InBlock(*this, text))
        Make(OwnTextLength(*this, text), text);
    else
        Make(static_cast<int>(strlen(text)), text);
    return *this;
}

void STRING::Free()
{
    GiveBlock(Buffer, BufLen);
    Buffer = nullptr;
    StrLen = 0;
    BufLen = 0;
}

void STRING::NotNull()
{
    if (!Buffer)
        Make(0, nullptr);
}

void STRING::Make(int l, const void *src)
{
    if (l < 0)
        return;

    // A source inside the own block would be freed or cleared below: copy it first,
    // taking no byte from beyond the block.
    char *aliased = nullptr;
    if (src && InBlock(*this, src)) {
        long long avail = Buffer + BufLen - static_cast<const char *>(src);
        long long take = l < avail ? l : avail;
        aliased = static_cast<char *>(calloc(static_cast<size_t>(l) + 1, 1));
        if (!aliased) {
            char *buffer = nullptr;
            ARVEX_ASSERT(buffer, nullptr);
            return;
        }
        memcpy(aliased, src, static_cast<size_t>(take));
        src = aliased;
    }

    if (BufLen < l + 1LL) {
        if (BlockSize <= 0)
            BlockSize = 96;
        long long size = static_cast<long long>(BlockSize) * ((l + 1LL) / BlockSize + 1);
        char *buffer = size <= INT_MAX ? TakeBlock(static_cast<int>(size)) : nullptr;
        ARVEX_ASSERT(buffer, nullptr);
        if (!buffer) {
            free(aliased);
            return;
        }
        if (Buffer) {
            int keep = StrLen < size ? StrLen : static_cast<int>(size);
            memcpy(buffer, Buffer, static_cast<size_t>(keep));
            GiveBlock(Buffer, BufLen);
        }
        Buffer = buffer;
        BufLen = static_cast<int>(size);

        int s = BufLen;
        if (Flags & STRINGFLAG_DYNABLOCK) {
            int step = s / 2;
            if (step >= 131072)
                step = 131072;
            else if (step >= 4096)
                step = (step + 1023) / 1024 * 1024;
            if (step != BlockSize) {
                BlockSize = step;
                LogPrintf("STRING::Make STRINGFLAG_DYNABLOCK new blocksize %d\n", BlockSize);
            }
        } else if (s >= 32768) {
            Flags |= STRINGFLAG_DYNABLOCK;
            BlockSize = 16382;
            LogPrintf("STRING::Make Upgrade String to STRINGFLAG_DYNABLOCK\n");
        } else if (s >= 8192) {
            BlockSize = 4096;
        } else if (s >= 4096) {
            BlockSize = 2048;
        } else if (s >= 1024) {
            BlockSize = 1024;
        }
    }

    if (src) {
        ARVEX_ASSERT(this->BufLen>=(l+1), nullptr);
        if (this->BufLen < l + 1LL) {
            free(aliased);
            return;
        }
        // Bytes below l are overwritten anyway; only the old tail needs clearing.
        if (StrLen > l)
            memset(Buffer + l, 0, static_cast<size_t>(StrLen - l));
        memcpy(Buffer, src, static_cast<size_t>(l));
    }
    Buffer[l] = 0;
    StrLen = l;
    free(aliased);
}

char *STRING::operator[](int i)
{
    thread_local char scratch;
    ARVEX_ASSERTF(i>=0 && i<=this->StrLen, "i= %d, len= %d, buf= %s", i, StrLen, Buffer ? Buffer : "<NULL>");
    if (i >= 0 && i <= StrLen && Buffer)
        return Buffer + i;
    scratch = 0;
    return &scratch;
}

char *STRING::At(int i)
{
    thread_local char scratch;
    ARVEX_ASSERTF(i>=0 && i<this->StrLen, "i= %d, len= %d, buf= %s", i, StrLen, Buffer ? Buffer : "<NULL>");
    if (i >= 0 && i < StrLen)
        return Buffer + i;
    scratch = 0;
    return &scratch;
}

int STRING::Pos(const char *text, int start) const
{
    if (start < 0)
        start = 0;
    if (start >= StrLen)
        return -1;
    const char *b = NullGuard(Buffer, "Pos Buffer");
    const char *t = NullGuard(text, "Pos str");
    if (!b || !t)
        return -1;
    const char *hit = strstr(b + start, t);
    return hit ? static_cast<int>(hit - b) : -1;
}

int STRING::iPos(const char *text, int start) const
{
    if (start < 0)
        start = 0;
    if (start >= StrLen)
        return -1;
    const char *b = NullGuard(Buffer, "iPos Buffer");
    const char *t = NullGuard(text, "iPos str");
    if (!b || !t)
        return -1;
    long long lt = static_cast<long long>(strlen(t));
    for (int i = start; i <= StrLen - lt; i++) {
        int k = 0;
        while (k < lt && toupper(static_cast<unsigned char>(b[i + k])) == toupper(static_cast<unsigned char>(t[k])))
            k++;
        if (k == lt)
            return i;
    }
    return -1;
}

BOOL STRING::Find(const char *text, int *pos, int start) const
{
    int p = Pos(text, start);
    if (pos)
        *pos = p;
    return p >= 0;
}

BOOL STRING::iFind(const char *text, int *pos, int start) const
{
    int p = iPos(text, start);
    if (pos)
        *pos = p;
    return p >= 0;
}

STRING STRING::Mid(int pos, int len) const
{
    STRING result;
    if (pos < 0 || len < -1 || pos >= StrLen) {
        result.Make(0, nullptr);
        return result;
    }
    if (len == -1 || len > StrLen - pos)
        len = StrLen - pos;
    result.Make(len, Buffer + pos);
    return result;
}

STRING STRING::Left(int n) const
{
    return Mid(0, n);
}

STRING STRING::Right(int n) const
{
    long long pos = static_cast<long long>(StrLen) - n;
    if (pos < 0)
        pos = 0;
    if (pos > StrLen)
        pos = StrLen;
    return Mid(static_cast<int>(pos), n);
}

STRING STRING::Token(int n, const char *separators, int flags) const
{
    if (Buffer) {
        const char *seps = separators ? separators : "";
        size_t nseps = strlen(seps);
        const char *nul = static_cast<const char *>(memchr(Buffer, 0, static_cast<size_t>(StrLen)));
        const char *end = nul ? nul : Buffer + StrLen;
        auto next = [&](const char *from) -> const char * {
            if (nseps == 1)
                return static_cast<const char *>(memchr(from, seps[0], static_cast<size_t>(end - from)));
            for (const char *c = from; c < end; c++)
                if (nseps && strchr(seps, *c))
                    return c;
            return nullptr;
        };
        const char *start = Buffer;
        bool exists = true;
        for (int i = 0; i < n; i++) {
            const char *sep = next(start);
            if (!sep) {
                exists = false;
                break;
            }
            start = sep + 1;
        }
        if (exists) {
            const char *stop = (flags & 0xFFFF) ? nullptr : next(start);
            if (!stop)
                stop = end;
            return Mid(static_cast<int>(start - Buffer), static_cast<int>(stop - start));
        }
    }
    STRING none;
    if (flags & TOKEN_NOTNULL)
        none.Make(0, nullptr);
    return none;
}

STRING STRING::Line(int n, int flags) const
{
    return Token(n, "\n", flags);
}

STRING STRING::Word(int n, int flags) const
{
    return Token(n, " ", flags);
}

STRING operator||(const STRING &s, const char *text)
{
    const char *a = NullGuard(s.Buffer, "STR::op1||");
    const char *b = NullGuard(text, "STR::op2||");
    int la = a ? s.StrLen : 0;
    long long lb = b ? static_cast<long long>(strlen(b)) : 0;
    STRING result;
    if (!LengthFits(la + lb))
        return result;
    result.Make(static_cast<int>(la + lb), nullptr);
    if (result.BufLen < la + lb + 1)
        return result;
    if (la > 0)
        memcpy(result.Buffer, a, static_cast<size_t>(la));
    if (lb > 0)
        memcpy(result.Buffer + la, b, static_cast<size_t>(lb));
    return result;
}

STRING operator||(const STRING &s, const STRING &t)
{
    return s || t.Buffer;
}

STRING &STRING::Append(const char *text, int len)
{
    if (len < -1)
        return *this;
    const char *t = NullGuard(text, "STRING::Append op1");
    if (!t) {
        t = "";
        len = 0;
    }
    if (InBlock(*this, t)) {
        // Growing would free the text under our feet: append a copy of it.
        int room = static_cast<int>(Buffer + BufLen - t);
        if (len == -1)
            len = OwnTextLength(*this, t);
        else if (len > room)
            len = room;
        STRING copy;
        copy.Make(len, t);
        return Append(copy.Buffer, copy.StrLen);
    }
    if (len == -1)
        len = static_cast<int>(strlen(t));
    if (Buffer && len < BufLen - StrLen) {
        memcpy(Buffer + StrLen, t, static_cast<size_t>(len));
        StrLen += len;
        Buffer[StrLen] = 0;
        return *this;
    }
    long long total = static_cast<long long>(StrLen) + len;
    if (!LengthFits(total))
        return *this;
    int old = StrLen;
    Make(static_cast<int>(total), nullptr);
    if (BufLen < total + 1)
        return *this;
    memcpy(Buffer + old, t, static_cast<size_t>(len));
    return *this;
}

STRING &STRING::Append(const STRING &s)
{
    if (!s.Buffer) {
        Make(StrLen, nullptr);
        return *this;
    }
    return Append(s.Buffer, s.StrLen);
}

STRING &STRING::Truncate(int newlength)
{
    ARVEX_ASSERT(newlength>=0, nullptr);
    if (newlength >= 0 && newlength < StrLen) {
        memset(Buffer + newlength, 0, static_cast<size_t>(StrLen - newlength));
        StrLen = newlength;
    }
    return *this;
}

STRING &STRING::CutLeft(int howmany)
{
    ARVEX_ASSERT(howmany>=0, nullptr);
    if (howmany <= 0)
        return *this;
    if (howmany >= StrLen)
        return Truncate(0);
    memmove(Buffer, Buffer + howmany, static_cast<size_t>(StrLen - howmany));
    StrLen -= howmany;
    Buffer[StrLen] = 0;
    return *this;
}

STRING &STRING::CutRight(int howmany)
{
    ARVEX_ASSERT(howmany>=0, nullptr);
    if (howmany <= 0)
        return *this;
    if (howmany >= StrLen)
        return Truncate(0);
    StrLen -= howmany;
    Buffer[StrLen] = 0;
    return *this;
}

STRING &STRING::InsertChars(int howmany, int pos, char ch)
{
    ARVEX_ASSERT(howmany>=0, nullptr);
    if (howmany <= 0 || pos < 0 || pos >= StrLen)
        return *this;
    long long total = static_cast<long long>(StrLen) + howmany;
    if (!LengthFits(total))
        return *this;
    int old = StrLen;
    Make(static_cast<int>(total), nullptr);
    if (BufLen < total + 1)
        return *this;
    memmove(Buffer + pos + howmany, Buffer + pos, static_cast<size_t>(old - pos));
    memset(Buffer + pos, ch, static_cast<size_t>(howmany));
    return *this;
}

STRING &STRING::Insert(const char *text, int pos)
{
    text = NullGuard(text, "STRING::Insert");
    if (!text)
        return *this;
    ARVEX_ASSERT(text!=this->Buffer, nullptr);
    if (text == Buffer || pos < 0 || pos > StrLen)
        return *this;
    if (InBlock(*this, text)) {
        STRING copy;
        copy.Make(OwnTextLength(*this, text), text);
        return Insert(copy.Buffer, pos);
    }
    if (pos == StrLen)
        return Append(text);
    int len = static_cast<int>(strlen(text));
    int old = StrLen;
    InsertChars(len, pos, ' ');
    if (StrLen == old + len)
        memcpy(Buffer + pos, text, static_cast<size_t>(len));
    return *this;
}

STRING &STRING::Replace(const char *from, const char *to, int casesensitive)
{
    // A missing replacement reads as "<NULL>" like every other guarded text, so the
    // gap shows in the result and ARVEXFAILONNULL can name the caller.
    to = NullGuard(to, "STRING::Replace to");
    if (!to)
        to = "";
    if (!from || !*from || strcmp(from, to) == 0)
        return *this;
    STRING fromCopy, toCopy;
    if (InBlock(*this, from)) {
        fromCopy.Make(OwnTextLength(*this, from), from);
        from = fromCopy.Buffer;
    }
    if (InBlock(*this, to)) {
        toCopy.Make(OwnTextLength(*this, to), to);
        to = toCopy.Buffer;
    }
    int lf = static_cast<int>(strlen(from));
    int lt = static_cast<int>(strlen(to));
    int start = 0;
    for (;;) {
        int p = casesensitive ? Pos(from, start) : iPos(from, start);
        if (p < 0)
            break;
        long long total = static_cast<long long>(StrLen) - lf + lt;
        if (!LengthFits(total))
            break;
        int old = StrLen;
        if (total >= BufLen) {
            Make(static_cast<int>(total), nullptr);
            if (BufLen < total + 1)
                break;
        }
        memmove(Buffer + p + lt, Buffer + p + lf, static_cast<size_t>(old - p - lf));
        memcpy(Buffer + p, to, static_cast<size_t>(lt));
        StrLen = static_cast<int>(total);
        Buffer[StrLen] = 0;
        start = p + lt;
    }
    return *this;
}

STRING &STRING::Strip(char how, const char *chars)
{
    how = static_cast<char>(toupper(static_cast<unsigned char>(how)));
    ARVEX_ASSERT(how=='L' || how=='R' || how=='B', nullptr);
    if (!Buffer || !chars)
        return *this;
    auto strippable = [chars](char c) { return c != 0 && strchr(chars, c) != nullptr; };
    if (how == 'L' || how == 'B') {
        int n = 0;
        while (n < StrLen && strippable(Buffer[n]))
            n++;
        if (n > 0) {
            memmove(Buffer, Buffer + n, static_cast<size_t>(StrLen - n + 1));
            StrLen -= n;
        }
    }
    if (how == 'R' || how == 'B') {
        while (StrLen > 0 && strippable(Buffer[StrLen - 1]))
            Buffer[--StrLen] = 0;
    }
    return *this;
}

STRING &STRING::ToUpper()
{
    for (int i = 0; i < StrLen; i++)
        Buffer[i] = static_cast<char>(toupper(static_cast<unsigned char>(Buffer[i])));
    return *this;
}

namespace {

// Formats into buf; the formatter's result, with *len the length of what buf holds.
template <size_t N>
unsigned FormatBuffer(char (&buf)[N], const char *fmt, va_list args, int *len)
{
    unsigned rc = static_cast<unsigned>(vsnprintf(buf, sizeof(buf) - 1, fmt, args));
    buf[sizeof(buf) - 1] = 0;
    ARVEX_ASSERT(rc<sizeof(buf)-1, nullptr);
    *len = rc < sizeof(buf) - 1 ? static_cast<int>(rc) : static_cast<int>(strlen(buf));
    return rc;
}

}  // namespace

int STRING::Format(const char *fmt, ...)
{
    char buf[2048];
    const char *text = NullGuard(fmt, "STRING::Format");
    va_list args;
    va_start(args, fmt);
    int len;
    unsigned rc = FormatBuffer(buf, text ? text : "", args, &len);
    va_end(args);
    Make(len, buf);
    return static_cast<int>(rc);
}

int STRING::AppendFormat(const char *fmt, ...)
{
    char buf[4096];
    const char *text = NullGuard(fmt, "STRING::AppendFormat");
    va_list args;
    va_start(args, fmt);
    int len;
    unsigned rc = FormatBuffer(buf, text ? text : "", args, &len);
    va_end(args);
    Append(buf, len);
    return static_cast<int>(rc);
}

STRING STRING::Escape(const char *extra) const
{
    STRING result;
    result.Make(0, nullptr);
    {
        SINK out(result);
        for (int i = 0; i < StrLen; i++) {
            unsigned char c = static_cast<unsigned char>(Buffer[i]);
            switch (c) {
            case '\\': out.Put("\\\\"); continue;
            case 0: out.Put("\\0"); continue;
            case 13: out.Put("\\r"); continue;
            case 10: out.Put("\\n"); continue;
            case 9: out.Put("\\t"); continue;
            case 26: out.Put("\\z"); continue;
            default: break;
            }
            if (c >= 32 && c <= 127 && !(extra && strchr(extra, c))) {
                out.Put(static_cast<char>(c));
            } else {
                out.Put("\\x");
                out.Put(HEXDIGITS[c >> 4]);
                out.Put(HEXDIGITS[c & 15]);
            }
        }
    }
    return result;
}

STRING STRING::Unescape(int tolerant) const
{
    STRING result;
    result.Make(0, nullptr);
    {
        SINK out(result);
        for (int i = 0; i < StrLen; i++) {
            char c = Buffer[i];
            if (c != '\\') {
                out.Put(c);
                continue;
            }
            if (i + 1 >= StrLen) {
                // A lone backslash at the end escapes nothing.
                if (tolerant)
                    out.Put('\\');
                else
                    ARVEX_ASSERT(FALSE, Buffer);
                continue;
            }
            char e = Buffer[++i];
            switch (e) {
            case '0': out.Put('\0'); break;
            case '\\': out.Put('\\'); break;
            case 'n': out.Put('\n'); break;
            case 'r': out.Put('\r'); break;
            case 't': out.Put('\t'); break;
            case 'z': out.Put(static_cast<char>(26)); break;
            case 'x': {
                unsigned char xdigit[2];
                // Digits missing at the end read as NUL, never from beyond the text.
                xdigit[0] = static_cast<unsigned char>(i + 1 < StrLen ? Buffer[i + 1] : 0);
                xdigit[1] = static_cast<unsigned char>(i + 2 < StrLen ? Buffer[i + 2] : 0);
                bool ok0 = isxdigit(xdigit[0]) != 0;
                bool ok1 = isxdigit(xdigit[1]) != 0;
                ARVEX_ASSERT(isxdigit(xdigit[0]), Buffer);
                ARVEX_ASSERT(isxdigit(xdigit[1]), Buffer);
                if (ok0 && ok1) {
                    int hi = HexDigit(static_cast<char>(xdigit[0])), lo = HexDigit(static_cast<char>(xdigit[1]));
                    out.Put(static_cast<char>(hi * 16 + lo));
                    i += 2;
                } else {
                    // Not an escape after all: keep it as written and read on behind the x.
                    out.Put('\\');
                    out.Put('x');
                }
                break;
            }
            default:
                if (tolerant)
                    out.Put('\\');
                else
                    ARVEX_ASSERT(FALSE, NullGuard(Buffer, "STRING::Unescape"));
                out.Put(e);
                break;
            }
        }
    }
    return result;
}

STRING STRING::ToHex() const
{
    STRING result;
    SINK out(result);
    for (int i = 0; i < StrLen; i++) {
        unsigned char c = static_cast<unsigned char>(Buffer[i]);
        out.Put(HEXDIGITS[c >> 4]);
        out.Put(HEXDIGITS[c & 15]);
    }
    out.Flush();
    return result;
}

STRING STRING::ToBase64(int linebreaks) const
{
    STRING result;
    result.Make(0, nullptr);
    {
        SINK out(result);
        const unsigned char *b = reinterpret_cast<const unsigned char *>(Buffer);
        int line = 0;
        for (int i = 0; i < StrLen; i += 3) {
            int n = StrLen - i < 3 ? StrLen - i : 3;
            unsigned v = static_cast<unsigned>(b[i]) << 16;
            if (n > 1)
                v |= static_cast<unsigned>(b[i + 1]) << 8;
            if (n > 2)
                v |= b[i + 2];
            if (linebreaks && line + 4 > 76) {
                out.Put("\r\n");
                line = 0;
            }
            out.Put(BASE64[(v >> 18) & 63]);
            out.Put(BASE64[(v >> 12) & 63]);
            out.Put(n > 1 ? BASE64[(v >> 6) & 63] : '=');
            out.Put(n > 2 ? BASE64[v & 63] : '=');
            line += 4;
        }
        if (linebreaks && line > 0)
            out.Put("\r\n");
    }
    return result;
}

STRING STRING::FromBase64() const
{
    STRING result;
    result.Make(0, nullptr);
    {
        SINK out(result);
        int value[4];
        int have = 0;
        for (int i = 0; i < StrLen; i++) {
            char c = Buffer[i];
            const char *at = c ? strchr(BASE64IN, c) : nullptr;
            if (!at)
                continue;
            value[have++] = static_cast<int>(at - BASE64IN) - 1;
            if (have < 4)
                continue;
            have = 0;
            int v[4];
            for (int k = 0; k < 4; k++)
                v[k] = value[k] < 0 ? 0 : value[k];
            out.Put(static_cast<char>((v[0] << 2) | (v[1] >> 4)));
            if (value[2] >= 0)
                out.Put(static_cast<char>(((v[1] & 15) << 4) | (v[2] >> 2)));
            if (value[3] >= 0)
                out.Put(static_cast<char>(((v[2] & 3) << 6) | v[3]));
            if (value[0] < 0 || value[1] < 0 || value[2] < 0 || value[3] < 0)
                break;
        }
    }
    return result;
}

BOOL STRING::Save(const char *file, const char *mode) const
{
    if (!file || !mode)
        return FALSE;
    FILE *f = OpenShared(file, mode, true);
    if (!f)
        return FALSE;
    const char *p = NullGuard(Buffer, "STRING::Save");
    // A full disk shows only in the write or in the close: either makes the save fail,
    // so a caller never takes a cut file for its data.
    bool written = !(p && StrLen > 0) || fwrite(p, 1, static_cast<size_t>(StrLen), f) == static_cast<size_t>(StrLen);
    bool closed = fclose(f) == 0;
    return written && closed ? TRUE : FALSE;
}

BOOL STRING::Load(const char *file, const char *mode)
{
    if (!file || !mode)
        return FALSE;
    FILE *f = OpenShared(file, mode, false);
    if (!f)
        return FALSE;
    Make(0, nullptr);
    char chunk[8192];
    for (;;) {
        size_t n = fread(chunk, 1, sizeof(chunk), f);
        int before = StrLen;
        if (n > 0)
            Append(chunk, static_cast<int>(n));
        if (n < sizeof(chunk) || StrLen != before + static_cast<int>(n))
            break;
    }
    fclose(f);
    return TRUE;
}

const char *NullGuard(const char *p, const char *who)
{
    if (p)
        return p;
    if (const char *env = getenv("ARVEXFAILONNULL")) {
        long v = strtol(env, nullptr, 10);
        failOnNull = static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
    }
    int setting = failOnNull;
    // A report that itself hands NULL to a guard must not report again.
    if ((setting & 3) == 3 && !reportingNull) {
        reportingNull = true;
        ARVEX_ASSERT(p!=NULL, who ? who : "<none>");
        reportingNull = false;
    }
    return (setting & 1) ? nullptr : "<NULL>";
}

int StrICmp(const char *a, const char *b, int nullaware)
{
    if (nullaware) {
        if (!a && !b)
            return 0;
        if (!a || !b)
            return 1;
    } else {
        a = NullGuard(a, "stricmp p1");
        b = NullGuard(b, "stricmp p2");
        if (!a || !b)
            return a == b ? 0 : 1;
    }
    const unsigned char *x = reinterpret_cast<const unsigned char *>(a);
    const unsigned char *y = reinterpret_cast<const unsigned char *>(b);
    // Folding only A..Z is what the C locale does, and it is the hot spot of table lookups.
    auto fold = [](int c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    for (;; x++, y++) {
        int cx = fold(*x), cy = fold(*y);
        if (cx != cy || cx == 0)
            return cx - cy;
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

BOOL IStartsWith(const char *text, const char *prefix)
{
    if (!text || !prefix)
        return FALSE;
    for (; *prefix; text++, prefix++) {
        if (!*text || tolower((unsigned char)*text) != tolower((unsigned char)*prefix))
            return FALSE;
    }
    return TRUE;
}

BOOL IEndsWith(const STRING &text, const char *tail)
{
    int n = tail ? (int)strlen(tail) : 0;
    return text.Buffer && tail && text.StrLen >= n && StrICmp(text.Buffer + text.StrLen - n, tail, 1) == 0;
}

void StringPoolShutdown()
{
    if (poolClosed)
        return;
    CRITSECT *&lock = PoolLock();
    {
        CRITSECTLOCK hold(lock);
        while (poolCount > 0) {
            char *block = poolStack[--poolCount];
            POOL_UNPOISON(block, POOLBLOCK);
            free(block);
        }
        poolClosed = true;
    }
    delete lock;
    lock = nullptr;
}

int StringPoolHeld()
{
    if (poolClosed)
        return 0;
    CRITSECTLOCK hold(PoolLock());
    return poolCount;
}
