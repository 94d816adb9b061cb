#include "corvid/base/dynarray.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "corvid/base/arvex.h"
#include "corvid/base/lock.h"

namespace {

const int DefaultSlots = 64;

STRING **NewTable(int slots)
{
    return new (std::nothrow) STRING *[slots > 0 ? slots : 1]();
}

}  // namespace

DYNARRAYBASE::DYNARRAYBASE() : DYNARRAYBASE(DefaultSlots) {}

DYNARRAYBASE::DYNARRAYBASE(int slots)
    : pLock(nullptr), ppItems(nullptr), ItemCount(0), MaxItems(0), Delta(DefaultSlots)
{
    this->pLock = new (std::nothrow) CRITSECT;
    ARVEX_ASSERT(this->pLock, nullptr);
    CRITSECTLOCK lock(this->pLock);
    this->ppItems = NewTable(slots);
    ARVEX_ASSERT(this->ppItems, nullptr);
    if (this->ppItems)
        this->MaxItems = slots;
}

DYNARRAYBASE::~DYNARRAYBASE()
{
    {
        CRITSECTLOCK lock(this->pLock);
        DestroyItems();
    }
    delete this->pLock;
    this->pLock = nullptr;
}

void DYNARRAYBASE::DestroyItems()
{
    if (this->ppItems) {
        for (int i = 0; i < this->ItemCount; i++)
            delete this->ppItems[i];
        delete[] this->ppItems;
    }
    this->ppItems = nullptr;
    this->ItemCount = 0;
    this->MaxItems = 0;
}

int DYNARRAYBASE::Compare(const STRING *a, const STRING *b, int flags)
{
    ARVEX_ASSERT(FALSE, "DYNARRAYBASE::Compare");
    return 0;
}

DYNARRAY::DYNARRAY() {}

DYNARRAY::DYNARRAY(const STRING &text, const char *separators)
{
    for (int i = 0;; i++) {
        STRING field = text.Token(i, separators);
        if (field.IsNull())
            break;
        Add(field);
    }
}

DYNARRAY::DYNARRAY(const DYNARRAY &src) : DYNARRAYBASE(0)
{
    CopyFrom(src);
}

DYNARRAY::~DYNARRAY() {}

int DYNARRAY::Compare(const STRING *a, const STRING *b, int flags)
{
    const STRING empty;
    if (!a)
        a = &empty;
    if (!b)
        b = &empty;
    if (flags & 1) {
        // Widened, so that far-apart numbers cannot overflow the difference.
        long long d = static_cast<long long>(atoi(NullGuard(a->Buffer, "atoi"))) - atoi(NullGuard(b->Buffer, "atoi"));
        return d > INT_MAX ? INT_MAX : (d < INT_MIN ? INT_MIN : static_cast<int>(d));
    }
    int common = a->StrLen < b->StrLen ? a->StrLen : b->StrLen;
    int rc = common > 0 ? memcmp(a->Buffer, b->Buffer, common) : 0;
    if (rc == 0)
        rc = a->StrLen - b->StrLen;
    return rc < 0 ? -1 : (rc > 0 ? 1 : 0);
}

void DYNARRAY::Clear()
{
    CRITSECTLOCK lock(this->pLock);
    DestroyItems();
}

void DYNARRAY::CopyFrom(const DYNARRAY &src)
{
    if (&src == this)
        return;
    CRITSECTLOCK lock(this->pLock);
    CRITSECTLOCK srclock(src.pLock);
    // Callers clear first; whatever is left would otherwise leak.
    DestroyItems();
    this->Delta = src.Delta;
    if (!src.ppItems)
        return;
    this->ppItems = NewTable(src.MaxItems);
    ARVEX_ASSERT(this->ppItems, nullptr);
    if (!this->ppItems)
        return;
    this->MaxItems = src.MaxItems;
    for (int i = 0; i < src.ItemCount; i++)
        this->ppItems[i] = new STRING(*src.ppItems[i]);
    this->ItemCount = src.ItemCount;
}

void DYNARRAY::Insert(int pos, const STRING &item)
{
    CRITSECTLOCK lock(this->pLock);
    ARVEX_ASSERTF(pos>=0 && pos<=this->ItemCount, "%d/%d", pos, this->ItemCount);
    if (pos < 0 || pos > this->ItemCount)
        return;
    if (this->ItemCount >= this->MaxItems) {
        int oldmax = this->MaxItems;
        STRING **old = this->ppItems;
        this->MaxItems += this->Delta;
        ARVEX_ASSERT(this->ItemCount<this->MaxItems, nullptr);
        if (this->ItemCount < this->MaxItems) {
            this->ppItems = NewTable(this->MaxItems);
            ARVEX_ASSERT(this->ppItems, nullptr);
        }
        if (this->ppItems != old && this->ppItems) {
            for (int i = 0; i < this->ItemCount; i++)
                this->ppItems[i] = old[i];
            delete[] old;
        } else {
            this->ppItems = old;
            this->MaxItems = oldmax;
        }
    }
    ARVEX_ASSERT(this->ItemCount<this->MaxItems, nullptr);
    if (this->ItemCount >= this->MaxItems)
        return;
    STRING *copy = new STRING(item);
    memmove(this->ppItems + pos + 1, this->ppItems + pos,
            sizeof(STRING *) * static_cast<size_t>(this->ItemCount - pos));
    this->ppItems[pos] = copy;
    this->ItemCount++;
}

void DYNARRAY::Add(const STRING &item)
{
    CRITSECTLOCK lock(this->pLock);
    Insert(this->ItemCount, item);
}

void DYNARRAY::Reserve(int slots)
{
    CRITSECTLOCK lock(this->pLock);
    if (slots <= this->MaxItems || this->Delta <= 0)
        return;
    long long steps = (static_cast<long long>(slots) - this->MaxItems + this->Delta - 1) / this->Delta;
    long long wanted = this->MaxItems + steps * this->Delta;
    if (wanted > INT_MAX)
        return;
    STRING **table = NewTable(static_cast<int>(wanted));
    ARVEX_ASSERT(table, nullptr);
    if (!table)
        return;
    for (int i = 0; i < this->ItemCount; i++)
        table[i] = this->ppItems[i];
    delete[] this->ppItems;
    this->ppItems = table;
    this->MaxItems = static_cast<int>(wanted);
}

void DYNARRAY::Delete(int pos)
{
    CRITSECTLOCK lock(this->pLock);
    ARVEX_ASSERTF(pos>=0 && pos<this->ItemCount, "%d/%d", pos, this->ItemCount);
    if (pos < 0 || pos >= this->ItemCount)
        return;
    delete this->ppItems[pos];
    memmove(this->ppItems + pos, this->ppItems + pos + 1,
            sizeof(STRING *) * static_cast<size_t>(this->ItemCount - pos - 1));
    this->ItemCount--;
    this->ppItems[this->ItemCount] = nullptr;
}

STRING *DYNARRAY::Get(int i)
{
    CRITSECTLOCK lock(this->pLock);
    ARVEX_ASSERTF(i>=0 && i<this->MaxItems, "i==%d", i);
    ARVEX_ASSERTF(i<this->ItemCount, "i==%d", i);
    // A slot outside the table is never read.
    return i >= 0 && i < this->MaxItems ? this->ppItems[i] : nullptr;
}

int DYNARRAY::Count()
{
    CRITSECTLOCK lock(this->pLock);
    return this->ItemCount;
}

void DYNARRAY::Swap(int pos1, int pos2)
{
    CRITSECTLOCK lock(this->pLock);
    ARVEX_ASSERTF(pos1>=0 && pos1<this->ItemCount, "%d/%d", pos1, this->ItemCount);
    ARVEX_ASSERTF(pos2>=0 && pos2<this->ItemCount, "%d/%d", pos2, this->ItemCount);
    if (pos1 < 0 || pos1 >= this->ItemCount || pos2 < 0 || pos2 >= this->ItemCount)
        return;
    STRING *t = this->ppItems[pos1];
    this->ppItems[pos1] = this->ppItems[pos2];
    this->ppItems[pos2] = t;
}

int DYNARRAY::LoadLines(const char *file, int unescape)
{
    CRITSECTLOCK lock(this->pLock);
    STRING bytes;
    if (!bytes.Load(file, "rb"))
        return 0;
    STRING text = TextFromDisk(bytes);
    STRING line(256);
    int k = 0;
    int start = 0;
    while (start < text.StrLen) {
        const char *from = text.Buffer + start;
        const char *lf = static_cast<const char *>(memchr(from, '\n', static_cast<size_t>(text.StrLen - start)));
        int len = lf ? static_cast<int>(lf - from) : text.StrLen - start;
        line.Make(len, from);
        Insert(k, unescape ? line.Unescape(0) : line);
        k++;
        start += len + 1;
    }
    return k;
}

void DYNARRAY::Lock()
{
    if (this->pLock)
        this->pLock->Enter();
}

void DYNARRAY::Unlock()
{
    if (this->pLock)
        this->pLock->Leave();
}

STRING TextFromDisk(const STRING &bytes)
{
    STRING text;
    text.Make(0, "");
    const char *p = bytes.Buffer;
    int n = bytes.StrLen;
    const char *eof = n > 0 ? static_cast<const char *>(memchr(p, 26, static_cast<size_t>(n))) : nullptr;
    if (eof)
        n = static_cast<int>(eof - p);
    int run = 0;
    for (int i = 0; i < n; i++) {
        if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n') {
            text.Append(p + run, i - run);
            run = i + 1;
        }
    }
    if (n > run)
        text.Append(p + run, n - run);
    return text;
}

STRING TextToDisk(const STRING &text)
{
    STRING bytes;
    bytes.Make(0, "");
    const char *p = text.Buffer;
    int run = 0;
    for (int i = 0; i < text.StrLen; i++) {
        if (p[i] == '\n') {
            bytes.Append(p + run, i - run);
            bytes.Append("\r\n", 2);
            run = i + 1;
        }
    }
    if (text.StrLen > run)
        bytes.Append(p + run, text.StrLen - run);
    return bytes;
}
