// Reading setup.cfg keys with their defaults. Windows-free.
#pragma once

#include <cstdint>
#include <vector>

#include "corvid/base/stringarray.h"

// The key's value, created with def when missing (so later reads see the same); never NULL.
STRING ConfigValue(STRINGARRAY &cfg, const char *key, const char *def = "");
// The value read as a decimal number (empty or missing counts as 0, def when missing).
int ConfigNumber(STRINGARRAY &cfg, const char *key, const char *def = "0");
