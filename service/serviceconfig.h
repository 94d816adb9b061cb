// service.cfg: the one configuration table of service, and its checks.
#pragma once

#include "corvid/base/stringarray.h"

// APPSERVICE copies AppExe and AppWinClass into buffers of this size (terminator included).
#define SERVICE_TEXTMAX 260

extern STRINGARRAY ServiceConfig;

enum CONFIGCHECK {
    CONFIG_OK,
    CONFIG_WRONG,    // not loaded, a key missing, or AppWinClass without "Arvex"
    CONFIG_TOOLONG,  // AppExe or AppWinClass does not fit its buffer
};

// "service.cfg", or the first CFG option's value when that file exists.
STRING ServiceConfigFileName();

// Loads the file into table and checks it; *toolong names the key that is too long.
int LoadServiceConfig(STRINGARRAY &table, const char *file, const char **toolong);

// The value of a configuration key as C text; "" when it has none.
const char *ConfigValue(const char *key);
