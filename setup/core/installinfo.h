// What an installation records: the values of the product's uninstall key, and reading setup.cfg keys with their defaults. Windows-free.
#pragma once

#include <cstdint>
#include <vector>

#include "corvid/base/stringarray.h"

#define UNINSTALLKEY "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"

// The maker, as the system's list of programs shows it, unless setup.cfg names another
// ("Publisher", "PublisherURL").
#define DEFAULT_PUBLISHER "Arvex"
#define DEFAULT_PUBLISHERURL "https://www.arvex.example/"

// The key's value, created with def when missing (so later reads see the same); never NULL.
STRING ConfigValue(STRINGARRAY &cfg, const char *key, const char *def = "");
// The value read as a decimal number (empty or missing counts as 0, def when missing).
int ConfigNumber(STRINGARRAY &cfg, const char *key, const char *def = "0");

struct REGVALUE {
    const char *Name;
    BOOL IsNumber;  // a DWORD value; otherwise text
    STRING Text;
    uint32_t Number;
};

// Every value of the uninstall key, in writing order. files: the installed-files list;
// bytes: the size of what was installed.
std::vector<REGVALUE> UninstallValues(STRINGARRAY &cfg, const STRING &installpath, const STRING &files,
                                      uint64_t bytes);
