// Reads shortcut files back through the shell's COM objects and prints what they hold,
// one "key=value" line each, so a test can compare them with what it expects.
//     linkprobe FILE.LNK|FILE.URL ...
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
// After the COM headers, which it needs.
#include <intshcut.h>

#include <cstdio>
#include <cstring>

namespace {

BOOL Load(IUnknown *object, const char *file)
{
    IPersistFile *persist = nullptr;
    if (FAILED(object->QueryInterface(IID_IPersistFile, (void **)&persist)))
        return FALSE;
    WCHAR wide[MAX_PATH * 2];
    MultiByteToWideChar(CP_ACP, 0, file, -1, wide, MAX_PATH * 2);
    HRESULT hr = persist->Load(wide, STGM_READ);
    persist->Release();
    return SUCCEEDED(hr);
}

int ProbeLink(const char *file)
{
    IShellLinkA *link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void **)&link)))
        return 1;
    int rc = 1;
    if (Load(link, file)) {
        char text[MAX_PATH * 2];
        int index = 0;
        text[0] = 0;
        link->GetPath(text, sizeof(text), nullptr, SLGP_RAWPATH);
        printf("target=%s\n", text);
        text[0] = 0;
        link->GetArguments(text, sizeof(text));
        printf("arguments=%s\n", text);
        text[0] = 0;
        link->GetWorkingDirectory(text, sizeof(text));
        printf("workdir=%s\n", text);
        text[0] = 0;
        link->GetIconLocation(text, sizeof(text), &index);
        printf("icon=%s:%d\n", text, index);
        text[0] = 0;
        link->GetDescription(text, sizeof(text));
        printf("description=%s\n", text);
        rc = 0;
    }
    link->Release();
    return rc;
}

int ProbeUrl(const char *file)
{
    IUniformResourceLocatorA *url = nullptr;
    if (FAILED(CoCreateInstance(CLSID_InternetShortcut, nullptr, CLSCTX_INPROC_SERVER, IID_IUniformResourceLocatorA,
                                (void **)&url)))
        return 1;
    int rc = 1;
    char *address = nullptr;
    if (Load(url, file) && SUCCEEDED(url->GetURL(&address)) && address) {
        printf("url=%s\n", address);
        CoTaskMemFree(address);
        rc = 0;
    }
    url->Release();
    return rc;
}

}  // namespace

int main(int argc, char **argv)
{
    CoInitialize(nullptr);
    int rc = argc > 1 ? 0 : 2;
    for (int i = 1; i < argc; i++) {
        const char *dot = strrchr(argv[i], '.');
        printf("file=%s\n", argv[i]);
        int one = dot && _stricmp(dot, ".url") == 0 ? ProbeUrl(argv[i]) : ProbeLink(argv[i]);
        if (one) {
            printf("error=unreadable\n");
            rc = 1;
        }
    }
    CoUninitialize();
    return rc;
}
