// Portable rules of setup.cfg shared by the installer and the order form.
#pragma once

#include "corvid/base/stringarray.h"
#include "corvid/base/strings.h"

namespace SETUPCFG {
// Every key holding "." is a language variant: one ending in suffix (any case) gives its
// value to the key without the suffix; all of them are deleted.
void ApplyLanguageVariants(STRINGARRAY &table, const char *suffix);
}  // namespace SETUPCFG
