// service's main routine: the controller front end.
#include "corvid/frame/app.h"
#include "service/controller.h"

int ProgramMain(int, char **)
{
    return ControllerMain();
}
