#include "service/serviceconfig.h"

#include "corvid/base/paths.h"
#include "corvid/frame/app.h"

STRINGARRAY ServiceConfig;

namespace {
const char *const RequiredKeys[] = {"AppName", "AppExe", "AppHelp", "AppRegKey", "AppWinClass"};
const char *const BufferedKeys[] = {"AppExe", "AppWinClass"};
}  // namespace

STRING ServiceConfigFileName()
{
    STRING name("service.cfg");
    STRING chosen = App.GetArgValue("CFG", 0);
    if (!chosen.IsNull() && chosen.StrLen > 0 && PATHS::IsFile(chosen.Buffer))
        name = chosen;
    return name;
}

int LoadServiceConfig(STRINGARRAY &table, const char *file, const char **toolong)
{
    if (toolong)
        *toolong = nullptr;
    if (!table.LoadFile(file))
        return CONFIG_WRONG;
    for (const char *key : RequiredKeys)
        if (!table.HasKey(key))
            return CONFIG_WRONG;
    if (!table.Get("AppWinClass")->Find("Arvex"))
        return CONFIG_WRONG;
    for (const char *key : BufferedKeys) {
        if (table.Get(key)->StrLen >= SERVICE_TEXTMAX) {
            if (toolong)
                *toolong = key;
            return CONFIG_TOOLONG;
        }
    }
    return CONFIG_OK;
}

const char *ConfigValue(const char *key)
{
    STRING *value = ServiceConfig.Get(key);
    return value->IsNull() ? "" : value->Buffer;
}
