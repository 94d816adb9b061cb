// The licence agreements shown when the product ships none: one for German users (in
// German), one international (in English). "$PROGRAM" stands for the product title.
#pragma once
#include "corvid/base/strings.h"

namespace SETUPCFG {
STRING BuiltinLicense(bool german);
}
