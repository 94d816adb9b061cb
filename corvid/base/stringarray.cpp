#include "corvid/base/stringarray.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "corvid/base/arvex.h"
#include "corvid/base/filesave.h"

namespace {

// Holds a list's lock for a scope.
class HOLD {
public:
    explicit HOLD(DYNARRAY &list) : List(list) { List.Lock(); }
    ~HOLD() { List.Unlock(); }
    HOLD(const HOLD &) = delete;
    HOLD &operator=(const HOLD &) = delete;

private:
    DYNARRAY &List;
};

BOOL IsBinaryForm(const STRING &raw)
{
    return raw.StrLen >= 5 && memcmp(raw.Buffer, "={{", 3) == 0 &&
           memcmp(raw.Buffer + raw.StrLen - 2, "}}", 2) == 0;
}

STRING DecodeValue(const STRING &raw)
{
    if (!IsBinaryForm(raw))
        return raw.Unescape(0);
    STRING value = raw.Mid(3, raw.StrLen - 5).FromBase64();
    value.NotNull();
    value.Flags |= STRINGFLAG_BINARY;
    return value;
}

void AppendValue(STRING &text, const STRING &value)
{
    if (value.IsNull())
        return;
    if (value.Flags & STRINGFLAG_BINARY) {
        text.Append("={{", 3);
        text.Append(value.ToBase64(0));
        text.Append("}}", 2);
    } else {
        text.Append(value.Escape("={}"));
    }
}

// The first place whose key is not below key (the table is kept sorted): where the key
// stands, its first entry when a file held it twice, or where it belongs.
int Place(DYNARRAY &keys, const char *key)
{
    int low = 0, high = keys.Count();
    while (low < high) {
        int middle = low + (high - low) / 2;
        if (StrICmp(keys.ppItems[middle]->Buffer, key, 0) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Puts the items into the given order: slot i receives the item that stood at order[i].
void Reorder(DYNARRAY &list, const std::vector<int> &order)
{
    std::vector<STRING *> items(list.ppItems, list.ppItems + order.size());
    for (size_t i = 0; i < order.size(); i++)
        list.ppItems[i] = items[static_cast<size_t>(order[i])];
}

}  // namespace

BOOL KeyFitsText(const char *key)
{
    if (!key || strpbrk(key, "=\n\x1a"))
        return FALSE;
    return StrICmp(key, "#Handle", 1) != 0 && StrICmp(key, "#Key", 1) != 0;
}

STRINGARRAY::STRINGARRAY() : Handle(0), LockTable(0) {}

STRINGARRAY::STRINGARRAY(const STRING &text) : STRINGARRAY()
{
    int lines = text.Buffer ? static_cast<int>(std::count(text.Buffer, text.Buffer + text.StrLen, '\n')) + 1 : 0;
    this->Keys.Reserve(lines);
    this->Values.Reserve(lines);
    int start = 0;
    while (start < text.StrLen) {
        const char *from = text.Buffer + start;
        const char *lf = static_cast<const char *>(memchr(from, '\n', static_cast<size_t>(text.StrLen - start)));
        int len = lf ? static_cast<int>(lf - from) : text.StrLen - start;
        start += len + 1;
        if (len == 0)
            continue;
        STRING item = text.Mid(static_cast<int>(from - text.Buffer), len);
        ARVEX_ASSERT(item.Find("="), item.Buffer);
        if (!item.Find("="))
            continue;
        int eq = item.Pos("=");
        STRING key = item.Left(eq);
        STRING value = DecodeValue(item.Mid(eq + 1));
        if (StrICmp(key.Buffer, "#Handle", 1) == 0) {
            this->Handle = static_cast<int>(atol(NullGuard(value.Buffer, "atol")));
        } else if (StrICmp(key.Buffer, "#Key", 1) == 0) {
            this->Key = value;
        } else {
            this->Keys.Add(key);
            this->Values.Add(value);
        }
    }
    SortKeys();
}

STRINGARRAY::~STRINGARRAY() {}

STRING *STRINGARRAY::Get(const char *key)
{
    key = NullGuard(key, "STRINGARRAY::Get");
    ARVEX_ASSERT(KeyFitsText(key), key);
    if (!KeyFitsText(key)) {
        this->Rejected.Free();
        this->Rejected.Flags = 0;
        return &this->Rejected;
    }
    // Under the lock every slot below the count holds a key.
    HOLD keys(this->Keys);
    int place = Place(this->Keys, key);
    if (place < this->Keys.Count() && StrICmp(this->Keys.ppItems[place]->Buffer, key, 0) == 0) {
        HOLD values(this->Values);
        return this->Values.Get(place);
    }
    ARVEX_ASSERT(!this->LockTable, key);
    this->Keys.Insert(place, STRING(key));
    HOLD values(this->Values);
    this->Values.Insert(place, STRING());
    return this->Values.Get(place);
}

int STRINGARRAY::IndexOf(const char *key)
{
    key = NullGuard(key, "STRINGARRAY::IndexOf");
    HOLD keys(this->Keys);
    int place = Place(this->Keys, key);
    if (place < this->Keys.Count() && StrICmp(this->Keys.ppItems[place]->Buffer, key, 0) == 0)
        return place;
    return -1;
}

BOOL STRINGARRAY::HasKey(const char *key)
{
    return IndexOf(key) != -1;
}

BOOL STRINGARRAY::DeleteKey(const char *key)
{
    if (!key)
        return FALSE;
    HOLD keys(this->Keys);
    int place = Place(this->Keys, key);
    if (place == this->Keys.Count() || StrICmp(this->Keys.ppItems[place]->Buffer, key, 0) != 0)
        return FALSE;
    this->Keys.Delete(place);
    HOLD values(this->Values);
    this->Values.Delete(place);
    return TRUE;
}

void STRINGARRAY::SortKeys()
{
    HOLD keys(this->Keys);
    HOLD values(this->Values);
    int n = this->Keys.Count();
    ARVEX_ASSERTF(this->Values.Count() == n, "%d/%d", this->Values.Count(), n);
    if (this->Values.Count() != n)
        return;
    // Stable, so keys that differ only in case (or stand twice) keep the file's order.
    std::vector<std::pair<const char *, int>> byname(static_cast<size_t>(n));
    for (int i = 0; i < n; i++)
        byname[static_cast<size_t>(i)] = {this->Keys.ppItems[i]->Buffer, i};
    std::stable_sort(byname.begin(), byname.end(),
                     [](const auto &a, const auto &b) { return StrICmp(a.first, b.first, 0) < 0; });
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; i++)
        order[static_cast<size_t>(i)] = byname[static_cast<size_t>(i)].second;
    Reorder(this->Keys, order);
    Reorder(this->Values, order);
}

STRING STRINGARRAY::ToText()
{
    STRING text;
    text.Make(0, "");
    if (this->Handle != 0)
        text.AppendFormat("#Handle=%d\n", this->Handle);
    // Written in the value form, which is how the line is read back.
    if (!this->Key.IsNull()) {
        text.Append("#Key=", 5);
        AppendValue(text, this->Key);
        text.Append("\n", 1);
    }
    HOLD keys(this->Keys);
    HOLD values(this->Values);
    int n = this->Keys.Count();
    for (int i = 0; i < n; i++) {
        text.Append(*this->Keys.Get(i));
        text.Append("=", 1);
        const STRING *value = this->Values.Get(i);
        if (value)
            AppendValue(text, *value);
        text.Append("\n", 1);
    }
    return text;
}

BOOL STRINGARRAY::LoadFile(const char *file)
{
    STRING bytes;
    if (!bytes.Load(file, "rb"))
        return FALSE;
    STRINGARRAY loaded(TextFromDisk(bytes));
    this->Handle = loaded.Handle;
    this->Keys.Clear();
    this->Keys.CopyFrom(loaded.Keys);
    this->Values.Clear();
    this->Values.CopyFrom(loaded.Values);
    this->LockTable = loaded.LockTable;
    this->Key = loaded.Key;
    this->Key.Flags = loaded.Key.Flags;
    return TRUE;
}

BOOL STRINGARRAY::SaveFile(const char *file)
{
    // Written beside the file and moved over it, so a full disk or a crash while
    // writing leaves the old settings in place.
    return SaveReplacing(file, TextToDisk(ToText()));
}
