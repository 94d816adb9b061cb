#include "setup/core/installinfo.h"

#include <cstdlib>

STRING ConfigValue(STRINGARRAY &cfg, const char *key, const char *def)
{
    STRING *value = cfg.Get(key);
    if (value->IsNull())
        *value = def ? def : "";
    STRING result(*value);
    result.NotNull();
    return result;
}

int ConfigNumber(STRINGARRAY &cfg, const char *key, const char *def)
{
    return atoi(ConfigValue(cfg, key, def).Buffer);
}

std::vector<STRING> ListFields(const STRING &list)
{
    std::vector<STRING> fields;
    for (int i = 0;; i++) {
        STRING f = list.Token(i, "|");
        if (f.IsNull())
            break;
        if (f.StrLen > 0)
            fields.push_back(f);
    }
    return fields;
}
