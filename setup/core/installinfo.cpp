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
