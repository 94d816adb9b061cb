#include "setup/order.h"

#include "corvid/ui/winmisc.h"

int RunOrderForm()
{
    ErrorBox(nullptr, "Setup", "The order form is not available in this build of setup.");
    return 0;
}
