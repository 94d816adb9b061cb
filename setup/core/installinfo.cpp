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
    };
    if (cfg.HasKey("UninstallEmail")) {
        STRING mail = ConfigValue(cfg, "UninstallEmail");
        if (mail.Find(";"))
            v.push_back(Text("UninstallEmail", mail));
    }
    return v;
}

int ProgressPercent(uint64_t done, uint64_t total)
{
    if (total == 0)
        return 0;
    if (done >= total)
        return 100;
    if (done <= UINT64_MAX / 100)
        return (int)(done * 100 / total);
    // done * 100 as a 128-bit number (hi, lo), divided by total bit by bit.
    uint64_t lo = done * 100;
    uint64_t hi = (uint64_t)(((done >> 32) * 100 + (((done & 0xFFFFFFFFu) * 100) >> 32)) >> 32);
    uint64_t rem = 0, quotient = 0;
    for (int bit = 127; bit >= 0; bit--) {
        uint64_t top = rem >> 63;
        rem = (rem << 1) | ((bit >= 64 ? hi >> (bit - 64) : lo >> bit) & 1);
        quotient <<= 1;
        if (top || rem >= total) {
            rem -= total;
            quotient |= 1;
        }
    }
    return (int)quotient;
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
