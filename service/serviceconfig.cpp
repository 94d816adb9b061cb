#include "service/serviceconfig.h"

#include <string>

#include "corvid/base/paths.h"
#include "corvid/frame/app.h"
#include "service/texts.h"

STRINGARRAY ServiceConfig;

STRING ServiceConfigFileName()
{
    STRING name("service.cfg");
    STRING chosen = App.GetArgValue("CFG", 0);
    if (!chosen.IsNull() && chosen.StrLen > 0 && PATHS::IsFile(chosen.Buffer))
        name = chosen;
    return name;
}

int LoadServiceConfig(STRINGARRAY &table, const char *file, const char **toolong,
                      std::vector<SERVICECFGMESSAGE> *messages)
{
    if (toolong)
        *toolong = nullptr;
    STRING bytes;
    if (!bytes.Load(file, "rb"))
        bytes.Free();
    std::vector<SERVICECFGMESSAGE> found = CheckServiceCfg(bytes);
    if (messages)
        *messages = found;
    // The file is read into the table only when it reads cleanly: the table's own reader
    // would report a broken line with a box.
    if (ServiceCfgHasError(found)) {
        for (const char *key : {"AppExe", "AppWinClass"})
            for (const SERVICECFGMESSAGE &m : found)
                if (m.Error && m.Text.find(std::string("The value of ") + key + " is longer") == 0) {
                    if (toolong)
                        *toolong = key;
                    return CONFIG_TOOLONG;
                }
        return CONFIG_WRONG;
    }
    return table.LoadFile(file) ? CONFIG_OK : CONFIG_WRONG;
}

STRING ConfigErrorText(const std::vector<SERVICECFGMESSAGE> &messages, int language)
{
    bool german = language == LANGUAGE_GERMAN;
    STRING text(ServiceTextIn(TXT_CONFIG_WRONG, language));
    int errors = 0;
    const SERVICECFGMESSAGE *first = nullptr;
    for (const SERVICECFGMESSAGE &m : messages)
        if (m.Error && errors++ == 0)
            first = &m;
    if (!first)
        return text;
    text.Append("\r\n\r\n");
    if (first->Line > 0) {
        STRING where;
        where.Format(ServiceTextIn(TXT_CONFIG_LINE, language), first->Line);
        text.Append(where);
    }
    text.Append((german ? first->German : first->Text).c_str());
    if (errors > 1) {
        STRING more;
        more.Format(ServiceTextIn(TXT_CONFIG_MORE, language), errors - 1);
        text.Append("\r\n").Append(more);
    }
    return text;
}

const char *ConfigValue(const char *key)
{
    STRING *value = ServiceConfig.Get(key);
    return value->IsNull() ? "" : value->Buffer;
}
