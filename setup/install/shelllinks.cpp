#include "setup/install/shelllinks.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
// After the COM headers, which it needs.
#include <intshcut.h>

#include <cstring>
#include <string>

#include "corvid/base/arvex.h"
#include "corvid/base/codepage.h"

namespace {

// The five identifiers, here rather than from libuuid, whose one object holds every
// identifier Windows has (40 KB of setup.exe).
const GUID ShellLinkClass = {0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID ShellLinkA = {0x000214EE, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID PersistFile = {0x0000010B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID InternetShortcutClass = {0xFBF23B40, 0xE3F0, 0x101B, {0x84, 0x88, 0x00, 0xAA, 0x00, 0x3E, 0x56, 0xF8}};
const GUID UniformResourceLocatorA = {0xFBF23B80, 0xE3F0, 0x101B, {0x84, 0x88, 0x00, 0xAA, 0x00, 0x3E, 0x56, 0xF8}};

// The shell saves under a wide name; our names are in the ANSI code page.
BOOL SaveAs(IUnknown *object, const char *file)
{
    IPersistFile *persist = nullptr;
    HRESULT hres = object->QueryInterface(PersistFile, (void **)&persist);
    ARVEX_ASSERT(SUCCEEDED(hres), "Programgroup entry or desktop icon");
    if (!SUCCEEDED(hres))
        return FALSE;
    std::wstring wide = WideText(file, strlen(file), CODEPAGE_ANSI);
    BOOL ok = wide.size() < MAX_PATH * 2;
    if (ok)
        hres = persist->Save(wide.c_str(), TRUE);
    persist->Release();
    ok = ok && SUCCEEDED(hres);
    LogPrintf("WriteShortcut %s: %s (%08lx)\n", file, ok ? "saved" : "failed", (unsigned long)hres);
    return ok;
}

BOOL WriteLink(const SHORTCUTJOB &job)
{
    IShellLinkA *link = nullptr;
    HRESULT hres = CoCreateInstance(ShellLinkClass, nullptr, CLSCTX_INPROC_SERVER, ShellLinkA, (void **)&link);
    ARVEX_ASSERT(SUCCEEDED(hres), NULL);
    if (!SUCCEEDED(hres))
        return FALSE;
    link->SetArguments(job.Arguments.Buffer);
    link->SetPath(job.Target.Buffer);
    link->SetWorkingDirectory(job.WorkDir.Buffer);
    if (job.IconFile.StrLen > 0)
        link->SetIconLocation(job.IconFile.Buffer, job.IconIndex);
    link->SetDescription(job.Name.Buffer);
    BOOL ok = SaveAs(link, job.File.Buffer);
    link->Release();
    return ok;
}

BOOL WriteUrl(const SHORTCUTJOB &job)
{
    IUniformResourceLocatorA *url = nullptr;
    HRESULT hres = CoCreateInstance(InternetShortcutClass, nullptr, CLSCTX_INPROC_SERVER, UniformResourceLocatorA,
                                    (void **)&url);
    ARVEX_ASSERT(SUCCEEDED(hres), NULL);
    if (!SUCCEEDED(hres))
        return FALSE;
    url->SetURL(job.Target.Buffer, IURL_SETURL_FL_GUESS_PROTOCOL);
    BOOL ok = SaveAs(url, job.File.Buffer);
    url->Release();
    return ok;
}

}  // namespace

BOOL WriteShortcut(const SHORTCUTJOB &job)
{
    return job.Kind == SHORTCUT_URL ? WriteUrl(job) : WriteLink(job);
}
