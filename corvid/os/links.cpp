#include "corvid/os/links.h"

namespace {

typedef DWORD(WINAPI *FINALPATHNAME)(HANDLE, LPWSTR, DWORD, DWORD);
typedef BOOL(WINAPI *SETFILEINFORMATION)(HANDLE, int, LPVOID, DWORD);

// Both calls are missing before Vista; a program that named them would not start there.
FINALPATHNAME FinalPathCall()
{
    static FINALPATHNAME call =
        (FINALPATHNAME)(void *)GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetFinalPathNameByHandleW");
    return call;
}

SETFILEINFORMATION SetInformationCall()
{
    static SETFILEINFORMATION call =
        (SETFILEINFORMATION)(void *)GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetFileInformationByHandle");
    return call;
}

const int FILE_DISPOSITION_INFO_CLASS = 4;  // FileDispositionInfo

std::wstring HandleFinalPath(HANDLE h)
{
    FINALPATHNAME call = FinalPathCall();
    if (!call)
        return std::wstring();
    std::wstring buf(MAX_PATH, L'\0');
    DWORD n = call(h, &buf[0], (DWORD)buf.size(), 0);
    if (n >= buf.size()) {
        buf.assign(n + 1, L'\0');
        n = call(h, &buf[0], (DWORD)buf.size(), 0);
    }
    if (n == 0 || n >= buf.size())
        return std::wstring();
    buf.resize(n);
    if (buf.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        return L"\\\\" + buf.substr(8);
    if (buf.compare(0, 4, L"\\\\?\\") == 0)
        return buf.substr(4);
    return buf;
}

std::wstring WithoutTrailingSeparator(std::wstring p)
{
    while (p.size() > 3 && (p.back() == L'\\' || p.back() == L'/'))
        p.pop_back();
    return p;
}

}  // namespace

namespace OSYS {

std::wstring WideText(const char *text, UINT codepage)
{
    if (!text || !*text)
        return std::wstring();
    int n = MultiByteToWideChar(codepage, 0, text, -1, nullptr, 0);
    if (n <= 1)
        return std::wstring();
    std::wstring out((size_t)n, L'\0');
    MultiByteToWideChar(codepage, 0, text, -1, &out[0], n);
    out.resize((size_t)n - 1);
    return out;
}

std::string NarrowText(const std::wstring &text, UINT codepage)
{
    if (text.empty())
        return std::string();
    int n = WideCharToMultiByte(codepage, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return std::string();
    std::string out((size_t)n, '\0');
    WideCharToMultiByte(codepage, 0, text.c_str(), -1, &out[0], n, nullptr, nullptr);
    out.resize((size_t)n - 1);
    return out;
}

std::wstring FinalPath(const std::wstring &path)
{
    if (!FinalPathCall() || path.empty())
        return std::wstring();
    HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return std::wstring();
    std::wstring final = HandleFinalPath(h);
    CloseHandle(h);
    return final;
}

bool SamePath(const std::wstring &a, const std::wstring &b)
{
    std::wstring x = WithoutTrailingSeparator(a), y = WithoutTrailingSeparator(b);
    for (wchar_t &c : x)
        if (c == L'/')
            c = L'\\';
    for (wchar_t &c : y)
        if (c == L'/')
            c = L'\\';
    return lstrcmpiW(x.c_str(), y.c_str()) == 0;
}

std::wstring ExpectedPath(const std::wstring &folderfinal, const std::wstring &name)
{
    if (folderfinal.empty())
        return std::wstring();
    std::wstring p = WithoutTrailingSeparator(folderfinal);
    if (p.back() != L'\\')
        p += L'\\';
    return p + name;
}

bool IsLink(const std::wstring &path, const std::wstring &expected)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return true;
    if (expected.empty())
        return false;
    std::wstring final = FinalPath(path);
    return !final.empty() && !SamePath(final, expected);
}

DELETERESULT DeleteEntry(const std::wstring &path, const std::wstring &expected, bool removelinks, DWORD *error)
{
    DWORD dummy = 0;
    DWORD &code = error ? *error : dummy;
    code = 0;
    DWORD named = GetFileAttributesW(path.c_str());
    if (named == INVALID_FILE_ATTRIBUTES) {
        code = GetLastError();
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? DELETE_MISSING : DELETE_FAILED;
    }
    HANDLE h = CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        code = GetLastError();
        return DELETE_FAILED;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info)) {
        code = GetLastError();
        CloseHandle(h);
        return DELETE_FAILED;
    }
    bool islink = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (!islink) {
        // The name says link but the handle is something else: the system opened the target.
        bool behind = (named & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if (!behind && !expected.empty()) {
            std::wstring final = HandleFinalPath(h);
            behind = !final.empty() && !SamePath(final, expected);
        }
        if (behind) {
            CloseHandle(h);
            return DELETE_LINKKEPT;
        }
    } else if (!removelinks) {
        CloseHandle(h);
        return DELETE_LINKKEPT;
    }
    BOOL ok;
    SETFILEINFORMATION set = SetInformationCall();
    if (set) {
        BOOLEAN gone = TRUE;
        ok = set(h, FILE_DISPOSITION_INFO_CLASS, &gone, sizeof(gone));
        code = ok ? 0 : GetLastError();
        CloseHandle(h);
    } else {
        // Before Vista: the handle has shown what the name is; delete it by name.
        CloseHandle(h);
        bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        ok = folder ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str());
        code = ok ? 0 : GetLastError();
    }
    if (!ok)
        return DELETE_FAILED;
    return islink ? DELETE_LINKREMOVED : DELETE_DONE;
}

int DeleteFilesWhere(const std::wstring &folder, const wchar_t *wildcard, bool (*match)(const char *utf8name))
{
    std::wstring base = WithoutTrailingSeparator(folder);
    if (base.empty())
        return 0;
    if (base.back() != L'\\')
        base += L'\\';
    std::wstring final = FinalPath(base);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((base + wildcard).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    int deleted = 0;
    do {
        if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        if (!match(NarrowText(data.cFileName, CP_UTF8).c_str()))
            continue;
        if (DeleteEntry(base + data.cFileName, ExpectedPath(final, data.cFileName), false) == DELETE_DONE)
            deleted++;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return deleted;
}

}  // namespace OSYS
