// REGISTRY: one key opened (or created) under the local machine, the current user or
// a caller's root; every access is logged with message number 2.
#include "corvid/os/registry.h"

#include <cstring>
#include <string>

#include "corvid/base/arvex.h"
#include "corvid/base/sysinfo.h"

namespace {

HKEY RootKey(uintptr_t selector)
{
    if (selector == 0)
        return HKEY_LOCAL_MACHINE;
    if (selector == 1)
        return HKEY_CURRENT_USER;
    return (HKEY)selector;
}

const char RUNKEY[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

}  // namespace

REGISTRY::REGISTRY(const char *name, const char *root, uintptr_t selector, REGSAM view)
{
    hkApp = NULL;
    STRING base(root);
    base.NotNull();
    // The partner product keeps its keys beside the maker's, not inside them.
    if (name && _strnicmp(name, "Hollowgate", 10) == 0 &&
        (StrICmp(base.Buffer, "Software\\Arvex\\", 1) == 0 || StrICmp(base.Buffer, "Software\\Arvex", 1) == 0))
        base = "Software\\Dravo";

    STRING path(base);
    if (name) {
        if (path.StrLen > 0 && path.Buffer[path.StrLen - 1] != '\\')
            path.Append("\\");
        path.Append(name);
    }
    DWORD disposition = 0;
    if (RegCreateKeyExA(RootKey(selector), path.Buffer, 0, NULL, 0, KEY_ALL_ACCESS | view, NULL, &hkApp,
                        &disposition) != ERROR_SUCCESS)
        hkApp = NULL;
    ARVEX_ASSERTF_QUIET(this->hkApp!=NULL, "%s/%s/%lu", NullGuard(name, "REGISTRY name"), base.Buffer,
                        (unsigned long)selector);
}

REGISTRY::~REGISTRY() { Close(); }

void REGISTRY::Close()
{
    if (hkApp)
        RegCloseKey(hkApp);
    hkApp = NULL;
}

BOOL REGISTRY::Write(const char *name, const char *text)
{
    const char *data = text ? text : "";
    LONG rc = RegSetValueExA(hkApp, name, 0, REG_SZ, (const BYTE *)data, (DWORD)strlen(data) + 1);
    LogPrintfLevel(2, "REGISTRY::Write String value= %s; data=%s, error=%08x\n", NullGuard(name, "REGISTRY value"),
                   data, (unsigned)rc);
    return rc == ERROR_SUCCESS;
}

BOOL REGISTRY::Write(const char *name, const void *data, int count)
{
    LONG rc = ERROR_INVALID_PARAMETER;
    if (count >= 0 && (data || count == 0))
        rc = RegSetValueExA(hkApp, name, 0, REG_BINARY, (const BYTE *)data, (DWORD)count);
    LogPrintfLevel(2, "REGISTRY::Write binary value= %s, error=%08x\n", NullGuard(name, "REGISTRY value"),
                   (unsigned)rc);
    return rc == ERROR_SUCCESS;
}

BOOL REGISTRY::Read(const char *name, void *buffer, int *count)
{
    LONG rc = ERROR_INVALID_PARAMETER;
    DWORD size = 0;
    if (count && *count >= 0 && (buffer || *count == 0)) {
        size = (DWORD)*count;
        rc = RegQueryValueExA(hkApp, name, NULL, NULL, (BYTE *)buffer, &size);
    }
    BOOL ok = rc == ERROR_SUCCESS;
    if (count)
        *count = ok ? (int)size : 0;
    LogPrintfLevel(2, "REGISTRY::Read key=%s, ok=%d, error=%d\n", NullGuard(name, "REGISTRY value"), ok, (int)rc);
    return ok;
}

STRING REGISTRY::Read(const char *name)
{
    char buf[8192];
    memset(buf, 0, sizeof(buf));
    DWORD type = 0;
    DWORD size = sizeof(buf);
    LONG rc = RegQueryValueExA(hkApp, name, NULL, &type, (BYTE *)buf, &size);
    BOOL ok = rc == ERROR_SUCCESS;
    LogPrintfLevel(2, "REGISTRY::Read key=%s, ok=%d, error=%d\n", NullGuard(name, "REGISTRY value"), ok, (int)rc);
    STRING result;
    if (!ok)
        return result;
    // Only the terminator goes: a value stored without one keeps its last character,
    // and the lone NUL of an empty text reads back as the empty string.
    if (type == REG_SZ && size >= 1 && buf[size - 1] == 0)
        size--;
    result.Make((int)size, buf);
    return result;
}

BOOL REGISTRY::Delete(const char *subkey)
{
    LONG rc = subkey && *subkey ? RegDeleteKeyA(hkApp, subkey) : ERROR_INVALID_PARAMETER;
    LogPrintfLevel(2, "REGISTRY::delete key= %s, error=%d\n", NullGuard(subkey, "REGISTRY key"), (int)rc);
    return rc == ERROR_SUCCESS;
}

int REGISTRY::ValueNames(STRING &names)
{
    names = "";
    int count = 0;
    for (DWORD i = 0;; i++) {
        char name[256];
        DWORD len = sizeof(name);
        LONG rc = RegEnumValueA(hkApp, i, name, &len, NULL, NULL, NULL, NULL);
        if (rc == ERROR_MORE_DATA) {
            // A name too long for the usual buffer still belongs in the list.
            char big[16384];
            len = sizeof(big);
            rc = RegEnumValueA(hkApp, i, big, &len, NULL, NULL, NULL, NULL);
            if (rc == ERROR_SUCCESS) {
                if (count > 0)
                    names.Append("|");
                names.Append(big, (int)len);
                count++;
                continue;
            }
        }
        if (rc != ERROR_SUCCESS)
            break;
        if (count > 0)
            names.Append("|");
        names.Append(name, (int)len);
        count++;
    }
    return count;
}

BOOL SetAutostart(const char *name, const char *command)
{
    HKEY hk = NULL;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, RUNKEY, 0, KEY_SET_VALUE | KEY_QUERY_VALUE, &hk) != ERROR_SUCCESS)
        return FALSE;
    LONG rc;
    if (command == NULL) {
        rc = RegDeleteValueA(hk, name);
    } else {
        std::string self;
        if (StrICmp(command, "<self>", 1) == 0) {
            self = ModulePath();
            if (self.empty()) {
                RegCloseKey(hk);
                LogPrintfLevel(2, "SetAutostart value= %s; no program path\n", NullGuard(name, "SetAutostart"));
                return FALSE;
            }
            command = self.c_str();
        }
        rc = RegSetValueExA(hk, name, 0, REG_SZ, (const BYTE *)command, (DWORD)strlen(command) + 1);
    }
    RegCloseKey(hk);
    LogPrintfLevel(2, "SetAutostart value= %s; data=%s, error=%d\n", NullGuard(name, "SetAutostart"),
                   NullGuard(command, "SetAutostart"), (int)rc);
    return rc == ERROR_SUCCESS;
}
