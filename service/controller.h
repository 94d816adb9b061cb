// The front end of service: configuration and command line; the commands themselves
// are in servicecommands.
#pragma once

// Exit code when service.cfg is missing or wrong.
#define SERVICE_CONFIG_EXIT 100

int ControllerMain();
