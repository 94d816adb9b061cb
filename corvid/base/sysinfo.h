// The two questions to the operating system that the log asks as well as everyone else:
// the path of a module and the text of an error code. Plain std::string, so the log can
// use them without the string pool.
#pragma once

#include <string>

// Full path of module's file (nullptr: the running program), however long; empty when
// it cannot be read.
std::string ModulePath(void *module = nullptr);

// The system's message text for code, trailing line breaks removed; empty when there is
// none. Inserts such as %1 are left as they stand.
std::string SystemErrorText(int code);
