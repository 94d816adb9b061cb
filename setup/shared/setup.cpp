#include "setup/shared/setup.h"

#include <cstdlib>

#include "corvid/frame/app.h"
#include "corvid/os/osys.h"

namespace SETUP {
STRING ProductTitle;
STRING InstallPath;
STRING FinalFile;
STRINGARRAY Config;
STRING InstallChoice("0");
SETUPHOOKPROC SetupHook = SetupHookDefault;
NEWSETUPHOOKPROC NewSetupHook = NewSetupHookDummy;

STRING Text(int number) { return OSYS::GetStringFromResource(number, (HMODULE)App.hResource); }

STRING InstallCaption()
{
    STRING caption = Text(2900);
    STRING name = ConfigValue("AppName");
    if (name.StrLen > 0)
        caption.Replace("Arvex", name.Buffer, 1);
    return caption;
}

STRING ConfigValue(const char *key, const char *def)
{
    if (def && !Config.HasKey(key))
        *Config.Get(key) = def;
    if (!Config.HasKey(key))
        return STRING("");
    STRING v = *Config.Get(key);
    v.NotNull();
    return v;
}

int ConfigNumber(const char *key, const char *def) { return atoi(ConfigValue(key, def).Buffer); }
}  // namespace SETUP
