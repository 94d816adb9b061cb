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

// The shell saves under a wide name; our names are in the ANSI code page.
BOOL SaveAs(IUnknown *object, const char *file)
{
    IPersistFile *persist = nullptr;
    HRESULT hres = object->QueryInterface(IID_IPersistFile, (void **)&persist);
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
    HRESULT hres = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void **)&link);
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
    HRESULT hres = CoCreateInstance(CLSID_InternetShortcut, nullptr, CLSCTX_INPROC_SERVER, IID_IUniformResourceLocatorA,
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
