// REGISTRY: one open registry key under a chosen root; failures come back as FALSE.
#pragma once

#include "corvid/base/strings.h"

#ifdef _WIN32

class REGISTRY {
public:
    HKEY hkApp;

    // selector: 0 local machine, 1 current user, anything else an open root key handle.
    // view: 0 the process's own registry view, or KEY_WOW64_64KEY / KEY_WOW64_32KEY.
    REGISTRY(const char *name, const char *root, uintptr_t selector, REGSAM view = 0);
    ~REGISTRY();
    REGISTRY(const REGISTRY &) = delete;
    REGISTRY &operator=(const REGISTRY &) = delete;

    void Close();
    BOOL Write(const char *name, const char *text);
    BOOL Write(const char *name, const void *data, int count);
    BOOL Read(const char *name, void *buffer, int *count);
    STRING Read(const char *name);
    BOOL Delete(const char *subkey);
    int ValueNames(STRING &names);
};

BOOL SetAutostart(const char *name, const char *command);

#endif
