// The process entry of both programs: the program path, the thread locale, the start
// delay, the program main and the orderly end.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "corvid/frame/app.h"
#include "corvid/base/arvex.h"
#include "corvid/base/sysinfo.h"

int APP::WinMain(HINSTANCE instance, HINSTANCE, LPSTR cmdline, int)
{
    const char *processline = GetCommandLineA();
    char *linecopy = _strdup(processline ? processline : "");

    App.hInstance = instance;
    App.hResource = instance;
    App.BuildArguments(linecopy, ModulePath(instance).c_str());

    LogPrintf("APP::WinMain instance=%08x parm=%s\n", (unsigned)(uintptr_t)instance, NullGuard(cmdline, "parm"));

    App.ChooseLanguage(GetThreadLocale());
    SetAssertLanguage(App.Language);

    int delay = App.StartDelaySeconds();
    if (delay > 0)
        Sleep((DWORD)delay * 1000);

    int argc = App.ArgCount();
    char *argv[APP_MAXARGS + 1];
    for (int i = 0; i < argc; i++)
        argv[i] = App.Args[i].Buffer;
    argv[argc] = nullptr;
    int rc = ProgramMain(argc, argv);

    LogOption("/LOGITCLOSE");
    free(linecopy);
    StringPoolShutdown();
    return rc;
}

// The C++ runtime's own handler of std::terminate names the exception's type through its
// demangler, 46 KB in every program; nothing here throws, so a plain abort does.
namespace __gnu_cxx {
void __verbose_terminate_handler()
{
    std::abort();
}
}  // namespace __gnu_cxx

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR cmdline, int show)
{
    return APP::WinMain(instance, previous, cmdline, show);
}
