#include "setup/core/setupcfg.h"

#include <cstring>

void SETUPCFG::ApplyLanguageVariants(STRINGARRAY &table, const char *suffix)
{
    // A copy of the key list: giving values and deleting keys reorders the table.
    DYNARRAY keys(table.Keys);
    int sl = suffix ? static_cast<int>(strlen(suffix)) : 0;
    for (int i = 0; i < keys.Count(); i++) {
        STRING key = *keys.Get(i);
        if (key.IsNull() || key.Pos(".") < 0)
            continue;
        if (sl > 0 && key.StrLen > sl && StrICmp(key.Buffer + key.StrLen - sl, suffix, 1) == 0) {
            STRING value = *table.Get(key.Buffer);
            STRING base = key.Left(key.StrLen - sl);
            *table.Get(base.Buffer) = value;
        }
        table.DeleteKey(key.Buffer);
    }
}
