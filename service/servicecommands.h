// The commands that go through the service control manager, shared by the command
// line and the controller dialog.
#pragma once

#include "corvid/base/strings.h"

// Result codes of RunServiceCommand, also the exit codes of command-line commands.
enum SERVICERESULT {
    SERVICE_OK = 0,
    SERVICE_INSTALL_FAILED = 2,
    SERVICE_UNINSTALL_FAILED = 3,
    SERVICE_NO_DISPATCHER = 4,
    SERVICE_NOT_INSTALLED = 5,
    SERVICE_START_FAILED = 6,
    SERVICE_STOP_FAILED = 7,
};

// "START", "STOP", "QUERY_STATUS", "INSTALL", "UNINSTALL" or "LAUNCH" (any case): a
// result code, or for "QUERY_STATUS" the service's state (0 when it cannot be read).
int RunServiceCommand(const STRING &command);
