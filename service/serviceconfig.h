// service.cfg: the one configuration table of service, and its checks.
#pragma once

#include <vector>

#include "corvid/base/stringarray.h"
#include "service/servicecfgcheck.h"

// APPSERVICE copies AppExe and AppWinClass into buffers of this size (terminator included).
#define SERVICE_TEXTMAX 260

extern STRINGARRAY ServiceConfig;

enum CONFIGCHECK {
    CONFIG_OK,
    CONFIG_WRONG,    // not read, or the check found an error
    CONFIG_TOOLONG,  // AppExe or AppWinClass does not fit its buffer
};

// "service.cfg", or the first CFG option's value when that file exists.
STRING ServiceConfigFileName();

// Checks the file and, when the check finds no error, loads it into table; *toolong
// names the key that is too long, *messages gets everything the check found.
int LoadServiceConfig(STRINGARRAY &table, const char *file, const char **toolong,
                      std::vector<SERVICECFGMESSAGE> *messages = nullptr);

// The text of the box (and of the event log) for a refused file, in the language: what
// is wrong as a whole, then the first error and how many more there are.
STRING ConfigErrorText(const std::vector<SERVICECFGMESSAGE> &messages, int language);

// The value of a configuration key as C text; "" when it has none.
const char *ConfigValue(const char *key);
