#include "service/controller.h"

#include <windows.h>

#include "corvid/base/arvex.h"
#include "corvid/frame/app.h"
#include "corvid/ui/winmisc.h"
#include "service/controllerdialog.h"
#include "service/ntservice.h"
#include "service/servicecommands.h"
#include "service/serviceconfig.h"
#include "service/texts.h"

namespace {

BOOL IsNtFamily()
{
    OSVERSIONINFOA info;
    info.dwOSVersionInfoSize = sizeof info;
    return GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

STRING ConfigErrorText(const char *toolong)
{
    STRING text(ServiceText(toolong ? TXT_CONFIG_TOOLONG : TXT_CONFIG_WRONG));
    if (toolong) {
        STRING max;
        max.Format("%d", SERVICE_TEXTMAX - 1);
        text.Replace("$KEY", toolong, 1);
        text.Replace("$MAX", max.Buffer, 1);
    }
    return text;
}

void ConfigError(const char *toolong)
{
    ErrorBox(nullptr, ServiceText(TXT_CAPTION), ConfigErrorText(toolong).Buffer);
}

// Any option that makes this a command or the dialog rather than the service process.
BOOL HasCommandOption()
{
    static const char *const Options[] = {"?", "HELP", "GUI", "CONFIG", "START", "STOP", "INSTALL", "UNINSTALL"};
    for (const char *option : Options)
        if (App.TestArg(option))
            return TRUE;
    return FALSE;
}

}  // namespace

int ControllerMain()
{
    const char *toolong = nullptr;
    STRING file = ServiceConfigFileName();
    if (LoadServiceConfig(ServiceConfig, file.Buffer, &toolong) != CONFIG_OK) {
        // Started by the service control manager no one would see the box, and the
        // service would hang in "start pending" behind it.
        if (!HasCommandOption() && ReportStartFailureToManager(SERVICE_CONFIG_EXIT, ConfigErrorText(toolong).Buffer))
            return SERVICE_CONFIG_EXIT;
        ConfigError(toolong);
        return SERVICE_CONFIG_EXIT;
    }
    if (!IsNtFamily()) {
        STRING caption(ServiceText(TXT_NOT_NT_CAPTION));
        STRING text(ServiceText(TXT_NOT_NT));
        caption.Replace("$PROGNAME", ConfigValue("AppName"), 1);
        text.Replace("$PROGNAME", ConfigValue("AppName"), 1);
        InfoBox(nullptr, caption.Buffer, text.Buffer);
        return 1;
    }
    if (App.TestArg("?") || App.TestArg("HELP")) {
        InfoBox(nullptr, ServiceText(TXT_CAPTION), ServiceText(TXT_SYNTAX));
        return 1;
    }
    if (App.TestArg("GUI") || App.TestArg("CONFIG")) {
        RunControllerDialog();
        return 0;
    }
    static const char *const Commands[] = {"START", "STOP", "INSTALL", "UNINSTALL"};
    for (const char *command : Commands)
        if (App.TestArg(command))
            return RunServiceCommand(STRING(command));
    return RunServiceCommand(STRING("LAUNCH"));
}
