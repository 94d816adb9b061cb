#include "service/servicecommands.h"

#include "corvid/base/arvex.h"

#include <windows.h>

#include "corvid/frame/app.h"
#include "service/ntservice.h"
#include "service/serviceconfig.h"

namespace {

BOOL Is(const STRING &command, const char *name)
{
    return !command.IsNull() && StrICmp(command.Buffer, name, 0) == 0;
}

// Opens the manager and the service with the given right and runs one call on it.
template <typename CALL>
BOOL WithService(DWORD access, CALL call)
{
    SCMHANDLE scm(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!scm.h)
        return FALSE;
    SCMHANDLE svc(OpenServiceA(scm.h, ConfigValue("AppName"), access));
    return svc.h ? call(svc.h) : FALSE;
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
