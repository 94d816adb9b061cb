#include "service/controller.h"

#include <windows.h>

#include <string>
#include <vector>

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

// /CHECK: every finding, one a line, to the standard output when there is one (a
// redirection, a console that started it), else in a box; 0 without errors, else 100.
int CheckCommand()
{
    STRING file = ServiceConfigFileName();
    STRINGARRAY table;
    std::vector<SERVICECFGMESSAGE> messages;
    LoadServiceConfig(table, file.Buffer, nullptr, &messages);
    bool german = App.Language == LANGUAGE_GERMAN;
    std::string report;
    for (const SERVICECFGMESSAGE &m : messages)
        report += ServiceCfgMessageLine(file.Buffer, m, german) + "\r\n";
    bool failed = ServiceCfgHasError(messages);
    if (!failed)
        report += std::string(file.Buffer) + ": " + ServiceText(TXT_CHECK_OK) + "\r\n";
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    if (!(out && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN &&
          WriteFile(out, report.data(), (DWORD)report.size(), &written, nullptr))) {
        if (failed)
            ErrorBox(nullptr, ServiceText(TXT_CAPTION), report.c_str());
        else
            InfoBox(nullptr, ServiceText(TXT_CAPTION), report.c_str());
    }
    return failed ? SERVICE_CONFIG_EXIT : 0;
}

// Any option that makes this a command or the dialog rather than the service process.
BOOL HasCommandOption()
{
    static const char *const Options[] = {"?",     "HELP", "GUI",     "CONFIG",   "START",
                                          "STOP",  "INSTALL", "UNINSTALL", "CHECK"};
    for (const char *option : Options)
        if (App.TestArg(option))
            return TRUE;
    return FALSE;
}

}  // namespace

int ControllerMain()
{
    // The service control manager starts the program without options. It is told
    // "start pending" before anything else happens; service.cfg is read after that, and
    // a wrong one ends the start with its exit code, never with a box nobody sees.
    if (!HasCommandOption() && RunAsService((HINSTANCE)App.hInstance))
        return SERVICE_OK;
    if (App.TestArg("CHECK"))
        return CheckCommand();
    std::vector<SERVICECFGMESSAGE> messages;
    STRING file = ServiceConfigFileName();
    if (LoadServiceConfig(ServiceConfig, file.Buffer, nullptr, &messages) != CONFIG_OK) {
        ErrorBox(nullptr, ServiceText(TXT_CAPTION), ConfigErrorText(messages, App.Language).Buffer);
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
