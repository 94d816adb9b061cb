#include "setup/core/installinfo.h"

#include "setup/core/unattended.h"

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

namespace {

REGVALUE Text(const char *name, const STRING &text)
{
    REGVALUE v{name, FALSE, text, 0};
    v.Text.NotNull();
    return v;
}

REGVALUE Number(const char *name, uint32_t n) { return REGVALUE{name, TRUE, STRING(""), n}; }

}  // namespace

std::vector<REGVALUE> UninstallValues(STRINGARRAY &cfg, const STRING &installpath, const STRING &files,
                                      uint64_t bytes)
{
    STRING path(installpath);
    path.NotNull();
    STRING key = ConfigValue(cfg, "IniKey");
    STRING command;
    command.NotNull();
    command.Append("\"").Append(path).Append("\\Setup.exe\" -remove \"").Append(key).Append("\"");

    uint64_t kb = (bytes + 1023) / 1024;
    std::vector<REGVALUE> v = {
        Text("DisplayName", ConfigValue(cfg, "StartmenuName")),
        Text("DisplayVersion", ConfigValue(cfg, "AppVersion")),
        Text("DisplayIcon", path || "\\" || ConfigValue(cfg, "UninstallIcon")),
        Text("Publisher", ConfigValue(cfg, "Publisher", DEFAULT_PUBLISHER)),
        Text("URLInfoAbout", ConfigValue(cfg, "PublisherURL", DEFAULT_PUBLISHERURL)),
        Text("AppName", ConfigValue(cfg, "AppName")),
        Text("Version", ConfigValue(cfg, "AppVersion")),
        Text("UninstallString", command),
        Text("UninstallFiles", files),
        Text("UninstallPath", path),
        Text("UninstallProtect", ConfigValue(cfg, "ProtectedFiles")),
        Text("InstallLocation", path),
        Number("EstimatedSize", kb > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)kb),
        Number("NoModify", 1),
        Number("NoRepair", 1),
        Text("QuietUninstallString", STRING(UNATTENDED::QuietCommand(command.Buffer).c_str())),
    };
    if (cfg.HasKey("UninstallEmail")) {
        STRING mail = ConfigValue(cfg, "UninstallEmail");
        if (mail.Find(";"))
            v.push_back(Text("UninstallEmail", mail));
    }
    return v;
}
