#include "setup/registration/registration.h"

#include <cstring>

#include "setup/core/installinfo.h"
#include "setup/core/installscope.h"
#include "setup/core/unattended.h"

namespace REGISTRATION {

namespace {

REGVALUE Text(const char *name, const STRING &text)
{
    REGVALUE v{name, FALSE, text, 0};
    v.Text.NotNull();
    return v;
}

REGVALUE Number(const char *name, uint32_t n) { return REGVALUE{name, TRUE, STRING(""), n}; }

bool ScopePerUser = false;
bool ScopeWide64 = false;

}  // namespace

void SetScope(bool peruser, bool wide64)
{
    ScopePerUser = peruser;
    ScopeWide64 = wide64;
}

bool PerUser() { return ScopePerUser; }
bool Wide64() { return ScopeWide64; }

std::vector<REGVALUE> Values(STRINGARRAY &cfg, const STRING &installpath, const STRING &files, uint64_t bytes)
{
    STRING path(installpath);
    path.NotNull();
    STRING key = ConfigValue(cfg, "IniKey");
    STRING command;
    command.NotNull();
    command.Append("\"").Append(path).Append("\\Setup.exe\" -remove \"").Append(key).Append("\"");
    command.Append(INSTALLSCOPE::RemoveOption(ScopePerUser));

    uint64_t kb = (bytes + 1023) / 1024;
    std::vector<REGVALUE> v = {
        Text(VALUE::DISPLAYNAME, ConfigValue(cfg, "StartmenuName")),
        Text(VALUE::DISPLAYVERSION, ConfigValue(cfg, "AppVersion")),
        Text(VALUE::DISPLAYICON, path || "\\" || ConfigValue(cfg, "UninstallIcon")),
        Text(VALUE::APPNAME, ConfigValue(cfg, "AppName")),
        Text(VALUE::VERSION, ConfigValue(cfg, "AppVersion")),
        Text(VALUE::UNINSTALLSTRING, command),
        Text(VALUE::FILES, files),
        Text(VALUE::PATH, path),
        Text(VALUE::PROTECT, ConfigValue(cfg, "ProtectedFiles")),
        Text(VALUE::INSTALLLOCATION, path),
        Number(VALUE::ESTIMATEDSIZE, kb > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)kb),
        Number(VALUE::NOMODIFY, 1),
        Number(VALUE::NOREPAIR, 1),
        Text(VALUE::QUIETUNINSTALLSTRING, STRING(UNATTENDED::QuietCommand(command.Buffer).c_str())),
    };
    // The maker's name and address only as setup.cfg gives them.
    if (ConfigValue(cfg, "Publisher").StrLen > 0)
        v.insert(v.begin() + 3, Text(VALUE::PUBLISHER, ConfigValue(cfg, "Publisher")));
    if (ConfigValue(cfg, "PublisherURL").StrLen > 0)
        v.insert(v.begin() + (v[3].Name == VALUE::PUBLISHER ? 4 : 3), Text(VALUE::URLINFOABOUT, ConfigValue(cfg, "PublisherURL")));
    if (cfg.HasKey("UninstallEmail")) {
        STRING mail = ConfigValue(cfg, "UninstallEmail");
        if (mail.Find(";"))
            v.push_back(Text(VALUE::EMAIL, mail));
    }
    return v;
}

BOOL IsProductKey(const char *productkey)
{
    return productkey && *productkey && !strchr(productkey, '\\') && !strchr(productkey, '"');
}

}  // namespace REGISTRATION
