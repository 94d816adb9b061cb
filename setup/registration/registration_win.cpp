#include "setup/registration/registration.h"

#include <string>
#include <vector>

#include "corvid/base/arvex.h"
#include "corvid/base/codepage.h"
#include "corvid/os/osys.h"
#include "setup/core/installinfo.h"

namespace REGISTRATION {

PLACE Place() { return PLACE{PerUser() ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, Wide64() ? (REGSAM)KEY_WOW64_64KEY : (REGSAM)0}; }

namespace {

STRING KeyOf(const char *productkey) { return STRING(KEYPATH) || productkey; }

// NULL when the key or the value is missing or not text.
STRING QueryText(HKEY root, const char *key, const char *name)
{
    STRING value;
    HKEY hk = NULL;
    if (RegOpenKeyExA(root, key, 0, KEY_READ | Place().View, &hk) != ERROR_SUCCESS)
        return value;
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(hk, name, NULL, &type, NULL, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        std::vector<char> buf(size + 1, 0);
        if (RegQueryValueExA(hk, name, NULL, &type, (BYTE *)buf.data(), &size) == ERROR_SUCCESS)
            value = buf.data();
    }
    RegCloseKey(hk);
    return value;
}

std::wstring Wide(const char *text, CODEPAGE codepage) { return WideText(text, text ? strlen(text) : 0, codepage); }

STRING Utf8(const std::wstring &text) { return STRING(NarrowText(text, CODEPAGE_UTF8).c_str()); }

// TRUE when the ANSI code page holds text exactly, without a default or best-fit
// character standing in.
bool AnsiHolds(const std::wstring &text)
{
    if (text.empty())
        return true;
    BOOL defaulted = FALSE;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), (int)text.size(), NULL, 0, NULL, &defaulted);
    return n > 0 && !defaulted;
}

// The fields of a UTF-8 "|" list that the ANSI code page holds.
std::wstring AnsiFields(const char *list)
{
    std::wstring all = Wide(list, CODEPAGE_UTF8), out;
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(L'|', start);
        if (end == std::wstring::npos)
            end = all.size();
        std::wstring field = all.substr(start, end - start);
        if (!field.empty() && AnsiHolds(field))
            out += (out.empty() ? L"" : L"|") + field;
        else if (!field.empty())
            LogPrintf("REGISTRATION: %s is kept from the ANSI file list\n", Utf8(field).Buffer);
        start = end + 1;
    }
    return out;
}

// NULL when the key or the value is missing or not text; UTF-8 otherwise.
STRING QueryUtf8(HKEY root, const char *key, const char *name)
{
    STRING value;
    HKEY hk = NULL;
    if (RegOpenKeyExA(root, key, 0, KEY_READ | Place().View, &hk) != ERROR_SUCCESS)
        return value;
    std::wstring wname = Wide(name, CODEPAGE_ANSI);
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(hk, wname.c_str(), NULL, &type, NULL, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        std::vector<wchar_t> buf(size / sizeof(wchar_t) + 2, 0);
        if (RegQueryValueExW(hk, wname.c_str(), NULL, &type, (BYTE *)buf.data(), &size) == ERROR_SUCCESS)
            value = Utf8(buf.data());
    }
    RegCloseKey(hk);
    return value;
}

// The product's key opened for writing, created when missing; closed with the object.
class WRITEKEY {
public:
    explicit WRITEKEY(const STRING &productkey)
    {
        STRING path = KeyOf(productkey.Buffer);
        LONG rc = RegCreateKeyExA(Place().Root, path.Buffer, 0, NULL, 0, KEY_ALL_ACCESS | Place().View, NULL, &key,
                                  NULL);
        if (rc != ERROR_SUCCESS) {
            key = NULL;
            error = rc;
            LogPrintf("REGISTRATION: %s cannot be created, error %ld\n", path.Buffer, (long)rc);
        }
    }
    ~WRITEKEY()
    {
        if (key)
            RegCloseKey(key);
    }
    WRITEKEY(const WRITEKEY &) = delete;
    WRITEKEY &operator=(const WRITEKEY &) = delete;

    BOOL IsOpen() const { return key != NULL; }
    // The first failure's code, ERROR_SUCCESS while there was none.
    LONG Error() const { return error; }
    BOOL Text(const char *name, const char *text)
    {
        const char *data = text ? text : "";
        LONG rc = RegSetValueExA(key, name, 0, REG_SZ, (const BYTE *)data, (DWORD)strlen(data) + 1);
        LogPrintfLevel(2, "REGISTRATION: %s=%s, error=%08x\n", name, data, (unsigned)rc);
        return Note(rc);
    }
    BOOL Wide(const char *name, const std::wstring &text)
    {
        std::wstring wname = REGISTRATION::Wide(name, CODEPAGE_ANSI);
        LONG rc = RegSetValueExW(key, wname.c_str(), 0, REG_SZ, (const BYTE *)text.c_str(),
                                 (DWORD)((text.size() + 1) * sizeof(wchar_t)));
        LogPrintfLevel(2, "REGISTRATION: %s=%s, error=%08x\n", name, Utf8(text).Buffer, (unsigned)rc);
        return Note(rc);
    }
    BOOL Value(const REGVALUE &v)
    {
        if (v.IsNumber)
            return Number(v.Name, v.Number);
        switch (v.Form) {
        case FORM_UTF8: return Wide(v.Name, REGISTRATION::Wide(v.Text.Buffer, CODEPAGE_UTF8));
        case FORM_ANSILIST: return Wide(v.Name, AnsiFields(v.Text.Buffer));
        default: return Text(v.Name, v.Text.Buffer);
        }
    }
    BOOL Number(const char *name, DWORD n)
    {
        LONG rc = RegSetValueExA(key, name, 0, REG_DWORD, (const BYTE *)&n, sizeof(n));
        LogPrintfLevel(2, "REGISTRATION: %s=#%lu, error=%08x\n", name, (unsigned long)n, (unsigned)rc);
        return Note(rc);
    }

    void Remove(const char *name) { RegDeleteValueA(key, name); }

private:
    BOOL Note(LONG rc)
    {
        if (rc != ERROR_SUCCESS && error == ERROR_SUCCESS)
            error = rc;
        return rc == ERROR_SUCCESS;
    }
    HKEY key = NULL;
    LONG error = ERROR_SUCCESS;
};

// RegDeleteKey deletes in the process's own view, so a 32-bit setup would miss the key
// of a 64-bit product; RegDeleteKeyEx takes the view but is missing from 32-bit
// Windows XP, hence looked up.
LONG DeleteKey(HKEY parent, const char *name)
{
    typedef LONG(WINAPI * DELETEKEYEX)(HKEY, LPCSTR, REGSAM, DWORD);
    REGSAM view = Place().View;
    HMODULE advapi = view ? GetModuleHandleA("advapi32.dll") : NULL;
    DELETEKEYEX deleteex = advapi ? (DELETEKEYEX)(void *)GetProcAddress(advapi, "RegDeleteKeyExA") : NULL;
    return deleteex ? deleteex(parent, name, view, 0) : RegDeleteKeyA(parent, name);
}

// RegDeleteKey leaves a key that has subkeys; settings keys may have some. Every key
// is reached through its parent's handle, so the whole tree stays in Place()'s view.
LONG DeleteTree(HKEY parent, const char *name)
{
    HKEY hk = NULL;
    if (RegOpenKeyExA(parent, name, 0, KEY_ALL_ACCESS | Place().View, &hk) == ERROR_SUCCESS) {
        char sub[256];
        for (;;) {
            DWORD len = sizeof(sub);
            if (RegEnumKeyExA(hk, 0, sub, &len, NULL, NULL, NULL, NULL) != ERROR_SUCCESS)
                break;
            // A subkey that cannot go would be met again and again.
            if (DeleteTree(hk, sub) != ERROR_SUCCESS)
                break;
        }
        RegCloseKey(hk);
    }
    return DeleteKey(parent, name);
}

}  // namespace

void Locate(const char *productkey, bool peruser)
{
    SetScope(peruser, false);
    if (!peruser && !Installed(productkey) && OSYS::Is64BitWindows()) {
        SetScope(false, true);
        if (!Installed(productkey))
            SetScope(false, false);
    }
    LogPrintf("REGISTRATION::Locate %s: %s%s\n", NullGuard(productkey, "key"), PerUser() ? "current user" : "local machine",
              Wide64() ? ", 64-bit view" : "");
}

STRING Read(const char *productkey, const char *name)
{
    STRING value;
    if (productkey && *productkey)
        value = QueryText(Place().Root, KeyOf(productkey).Buffer, name);
    value.NotNull();
    return value;
}

STRING ReadFiles(const char *productkey)
{
    STRING value;
    if (productkey && *productkey) {
        STRING key = KeyOf(productkey);
        value = QueryUtf8(Place().Root, key.Buffer, VALUE::FILESUNICODE);
        // Written the old way: ANSI text, which the system hands out exactly as Unicode.
        if (value.IsNull())
            value = QueryUtf8(Place().Root, key.Buffer, VALUE::FILES);
    }
    value.NotNull();
    return value;
}

BOOL Installed(const char *productkey)
{
    return productkey && *productkey && !QueryText(Place().Root, KeyOf(productkey).Buffer, VALUE::PATH).IsNull();
}

LONG Write(STRINGARRAY &cfg, const STRING &installpath, const STRING &files, uint64_t bytes)
{
    STRING productkey = ConfigValue(cfg, "IniKey");
    if (productkey.StrLen == 0)
        return ERROR_SUCCESS;
    WRITEKEY key(productkey);
    if (key.IsOpen())
        for (const REGVALUE &v : Values(cfg, installpath, files, bytes))
            key.Value(v);
    return key.Error();
}

BOOL WriteShortcutLists(STRINGARRAY &cfg, const STRING &startfolder, const STRING &startfiles,
                        const STRING &desktopfiles)
{
    STRING productkey = ConfigValue(cfg, "IniKey");
    if (productkey.StrLen == 0)
        return TRUE;
    STRING start(startfiles), desktop(desktopfiles);
    start.NotNull();
    desktop.NotNull();
    start.Strip('B', "|");
    desktop.Strip('B', "|");
    WRITEKEY key(productkey);
    if (!key.IsOpen())
        return FALSE;
    BOOL ok = TRUE;
    if (start.StrLen > 0) {
        ok = key.Text(VALUE::STARTMENU, startfolder.Buffer) && ok;
        ok = key.Text(VALUE::STARTMENUFILES, start.Buffer) && ok;
    } else {
        key.Remove(VALUE::STARTMENU);
        key.Remove(VALUE::STARTMENUFILES);
    }
    if (desktop.StrLen > 0)
        ok = key.Text(VALUE::DESKTOPFILES, desktop.Buffer) && ok;
    else
        key.Remove(VALUE::DESKTOPFILES);
    return ok;
}

void Remove(const char *productkey)
{
    if (!IsProductKey(productkey))
        return;
    DeleteKeyTree(Place().Root, KeyOf(productkey).Buffer);
}

STRING ReadValue(HKEY root, const char *key, const char *name)
{
    STRING value = QueryText(root, key, name);
    value.NotNull();
    return value;
}

void DeleteKeyTree(HKEY root, const char *key)
{
    LONG rc = DeleteTree(root, key);
    LogPrintfLevel(2, "REGISTRY::delete key= %s, error=%d\n", key, (int)rc);
}

}  // namespace REGISTRATION
