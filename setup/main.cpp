// setup's main routine: language library first, then the one mode the command line asks for.
#include "corvid/frame/app.h"
#include "corvid/base/arvex.h"

int ProgramMain(int argc, char **argv)
{
    App.LoadLanguageLibrary(argv[0], "setup", "1.00");
    LogPrintf("setup: language %d\n", App.Language);
    return 0;
}
