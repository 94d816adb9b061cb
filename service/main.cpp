// service's main routine: the controller front end.
#include "corvid/app.h"

int ControllerMain();

int ProgramMain(int, char **)
{
    return ControllerMain();
}

int ControllerMain()
{
    return 0;
}
