#include "service/controller.h"

#include <windows.h>

#include "corvid/base/arvex.h"
#include "corvid/frame/app.h"
#include "corvid/ui/winmisc.h"
#include "service/controllerdialog.h"
#include "service/ntservice.h"
#include "service/serviceconfig.h"
#include "service/texts.h"

namespace {

BOOL IsNtFamily()
{
    OSVERSIONINFOA info;
    info.dwOSVersionInfoSize = sizeof info;
    return GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

BOOL Is(const STRING &command, const char *name)
{
    return !command.IsNull() && StrICmp(command.Buffer, name, 0) == 0;
}

// Opens the manager and the service with the given right and runs one call on it.
template <typename CALL>
BOOL WithService(DWORD access, CALL call)
{
    SC_HANDLE scm = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!scm)
        return FALSE;
    BOOL ok = FALSE;
    SC_HANDLE svc = OpenServiceA(scm, ConfigValue("AppName"), access);
    if (svc) {
        ok = call(svc);
        CloseServiceHandle(svc);
    }
    CloseServiceHandle(scm);
    return ok;
}

int QueryState()
{
    DWORD state = 0;
    BOOL ok = WithService(SERVICE_QUERY_STATUS, [&state](SC_HANDLE svc) {
        SERVICE_STATUS status;
        if (!QueryServiceStatus(svc, &status))
            return FALSE;
        state = status.dwCurrentState;
        return TRUE;
    });
    return ok ? (int)state : 0;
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

int RunServiceCommand(const STRING &command)
{
    if (Is(command, "START"))
        return WithService(SERVICE_START, [](SC_HANDLE svc) { return StartServiceA(svc, 0, nullptr); })
                   ? SERVICE_OK
                   : SERVICE_START_FAILED;
    if (Is(command, "STOP"))
        return WithService(SERVICE_STOP,
                           [](SC_HANDLE svc) {
                               SERVICE_STATUS status;
                               return ControlService(svc, SERVICE_CONTROL_STOP, &status);
                           })
                   ? SERVICE_OK
                   : SERVICE_STOP_FAILED;
    if (Is(command, "QUERY_STATUS"))
        return QueryState();

    APPSERVICE service((HINSTANCE)App.hInstance, ConfigValue("AppName"), ConfigValue("AppWinClass"),
                       ConfigValue("AppExe"));
    const char *wrong = nullptr;
    service.Supervise(ReadSupervision(ServiceConfig, &wrong));
    if (wrong)
        LogPrintf("SERVICE: %s in service.cfg is not a number in its range; its default is used\n", wrong);
    if (Is(command, "INSTALL"))
        return service.Install(SERVICE_AUTO_START) ? SERVICE_OK : SERVICE_INSTALL_FAILED;
    if (Is(command, "UNINSTALL"))
        return service.Delete() ? SERVICE_OK : SERVICE_UNINSTALL_FAILED;
    if (Is(command, "LAUNCH")) {
        if (!service.IsInstalled(nullptr))
            return SERVICE_NOT_INSTALLED;
        return service.RunDispatcher() ? SERVICE_OK : SERVICE_NO_DISPATCHER;
    }
    return SERVICE_OK;
}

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
