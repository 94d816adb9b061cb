// Files are made through the wide-character API with "\\?\" paths, so names outside
// the ANSI code page and paths past MAX_PATH survive.
#include <windows.h>

#include <string>

#include "corvid/base/arvex.h"
#include "corvid/base/codepage.h"
#include "corvid/os/links.h"
#include "corvid/os/osys.h"
#include "setup/archive/unzippool.h"
#include "setup/archive/unzipperplatform.h"
#include "setup/core/tempnames.h"

namespace {

const int64_t FILETIME_1970 = 116444736000000000LL;

std::string Utf8(const std::wstring &text) { return NarrowText(text, CODEPAGE_UTF8); }

// destination made absolute, relative appended with "\", as a "\\?\" path.
std::wstring LongPath(const char *destination, const std::string &relative)
{
    // Every file of an archive goes to the same destination: its full form is worked
    // out once per thread.
    thread_local std::string lastdestination;
    thread_local std::wstring lastfull;
    std::wstring full;
    if (lastdestination == destination && !lastfull.empty()) {
        full = lastfull;
    } else {
        std::wstring dest = WideText(destination, strlen(destination), CODEPAGE_ANSI);
        // A relative destination depends on the current folder: not kept.
        bool absolute = (dest.size() > 2 && dest[1] == L':' && (dest[2] == L'\\' || dest[2] == L'/')) ||
                        dest.compare(0, 2, L"\\\\") == 0;
        DWORD n = GetFullPathNameW(dest.c_str(), 0, nullptr, nullptr);
        full.assign(n, L'\0');
        if (n == 0 || (n = GetFullPathNameW(dest.c_str(), n, &full[0], nullptr)) == 0)
            full = dest;
        else
            full.resize(n);
        if (full.compare(0, 4, L"\\\\?\\") != 0) {
            if (full.compare(0, 2, L"\\\\") == 0)
                full = L"\\\\?\\UNC\\" + full.substr(2);
            else
                full = L"\\\\?\\" + full;
        }
        lastdestination = absolute ? destination : "";
        lastfull = absolute ? full : std::wstring();
    }
    if (!relative.empty()) {
        if (full.back() != L'\\')
            full += L'\\';
        std::wstring rel = WideText(relative, CODEPAGE_UTF8);
        for (wchar_t &c : rel)
            if (c == L'/')
                c = L'\\';
        full += rel;
    }
    while (full.size() > 7 && full.back() == L'\\')
        full.pop_back();
    return full;
}

// Length of the part that is never created: "\\?\C:\" or "\\?\UNC\server\share\".
size_t RootLength(const std::wstring &path)
{
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
        size_t server = path.find(L'\\', 8);
        size_t share = server == std::wstring::npos ? server : path.find(L'\\', server + 1);
        return share == std::wstring::npos ? path.size() : share + 1;
    }
    size_t first = path.find(L'\\', 4);
    return first == std::wstring::npos ? path.size() : first + 1;
}

std::string Why(const std::string &what, const std::wstring &path, DWORD code)
{
    STRING text = OSYS::ErrorText(int(code));
    std::string shown = Utf8(path.compare(0, 8, L"\\\\?\\UNC\\") == 0 ? L"\\\\" + path.substr(8)
                             : path.compare(0, 4, L"\\\\?\\") == 0     ? path.substr(4)
                                                                       : path);
    std::string reason = text.Buffer ? text.Buffer : "";
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
        reason.pop_back();
    return what + " \"" + shown + "\": " + reason + " (" + std::to_string(code) + ").";
}

}  // namespace

std::string UnzipNativeToUtf8(const char *text) { return Utf8(WideText(text, strlen(text), CODEPAGE_ANSI)); }

bool UnzipSameName(const std::string &a, const std::string &b)
{
    std::wstring x = WideText(a, CODEPAGE_UTF8), y = WideText(b, CODEPAGE_UTF8);
    return lstrcmpiW(x.c_str(), y.c_str()) == 0;
}

std::string UnzipFoldName(const std::string &name)
{
    std::wstring w = WideText(name, CODEPAGE_UTF8);
    if (!w.empty())
        CharLowerBuffW(&w[0], DWORD(w.size()));
    return Utf8(w);
}

unsigned UnzipThreadCount()
{
    DWORD_PTR mine = 0, system = 0;
    unsigned n = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &mine, &system))
        for (; mine; mine &= mine - 1)
            n++;
    return n < 1 ? 1 : n > 8 ? 8 : n;
}

bool UnzipExists(const char *destination, const std::string &relative)
{
    return GetFileAttributesW(LongPath(destination, relative).c_str()) != INVALID_FILE_ATTRIBUTES;
}

int UnzipClearLeftovers(const char *destination, const std::string &relative)
{
    return OSYS::DeleteFilesWhere(LongPath(destination, relative), L"~unz*.tmp",
                                  [](const char *name) { return TEMPNAMES::IsExtractorName(name); });
}

bool UnzipMakeFolders(const char *destination, const std::string &relative, std::string &error, bool *created)
{
    std::wstring path = LongPath(destination, relative);
    if (created)
        *created = false;
    // Mostly only the last level is missing.
    if (CreateDirectoryW(path.c_str(), nullptr)) {
        if (created)
            *created = true;
        return true;
    }
    for (size_t i = RootLength(path); i <= path.size(); i++) {
        if (i < path.size() && path[i] != L'\\')
            continue;
        std::wstring part = path.substr(0, i);
        DWORD attributes = GetFileAttributesW(part.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                error = Why("The folder cannot be created, a file of that name exists:", part, ERROR_ALREADY_EXISTS);
                return false;
            }
            continue;
        }
        if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            error = Why("The folder cannot be created:", part, GetLastError());
            return false;
        }
    }
    return true;
}

void UnzipRemoveFile(const char *destination, const std::string &relative)
{
    DeleteFileW(LongPath(destination, relative).c_str());
}

void UnzipRemoveFolder(const char *destination, const std::string &relative)
{
    RemoveDirectoryW(LongPath(destination, relative).c_str());
}

struct UNZIPOUTFILE::IMPL {
    HANDLE file = INVALID_HANDLE_VALUE;
    bool pending = false;  // finished, the temporary file waiting to be moved
    std::wstring temp, target;  // the same path when made in place
};

UNZIPOUTFILE::UNZIPOUTFILE() : impl(new IMPL) {}

UNZIPOUTFILE::~UNZIPOUTFILE()
{
    if (impl->file != INVALID_HANDLE_VALUE)
        CloseHandle(impl->file);
    if (impl->file != INVALID_HANDLE_VALUE || impl->pending)
        DeleteFileW(impl->temp.c_str());
    delete impl;
}

bool UNZIPOUTFILE::Create(const char *destination, const std::string &relative, bool inplace, std::string &error)
{
    impl->target = LongPath(destination, relative);
    if (inplace) {
        impl->temp = impl->target;
        impl->file = CreateFileW(impl->target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (impl->file == INVALID_HANDLE_VALUE) {
            error = Why("The file cannot be created:", impl->target, GetLastError());
            return false;
        }
        return true;
    }
    std::wstring folder = impl->target.substr(0, impl->target.rfind(L'\\') + 1);
    static LONG counter;
    DWORD code = 0;
    for (int attempt = 0; attempt < 100; attempt++) {
        impl->temp = folder + OSYS::WideText(TEMPNAMES::ExtractorName(GetCurrentProcessId(),
                                                                      (unsigned long)InterlockedIncrement(&counter))
                                                 .c_str(),
                                             CP_ACP);
        impl->file = CreateFileW(impl->temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        code = GetLastError();
        if (impl->file != INVALID_HANDLE_VALUE || (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS))
            break;
    }
    if (impl->file == INVALID_HANDLE_VALUE) {
        error = Why("The file cannot be created:", impl->target, code);
        return false;
    }
    return true;
}

bool UNZIPOUTFILE::Write(const void *data, size_t size, std::string &error)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        DWORD part = size > 0x40000000 ? 0x40000000 : DWORD(size), written = 0;
        if (!WriteFile(impl->file, p, part, &written, nullptr) || written == 0) {
            error = Why("The file cannot be written:", impl->target, GetLastError());
            return false;
        }
        p += written, size -= written;
    }
    return true;
}

bool UNZIPOUTFILE::Finish(const ZIPENTRY &entry, std::string &error)
{
    FILETIME when;
    bool known = false;
    if (entry.HasUtcTime && entry.UtcTime >= -FILETIME_1970) {
        uint64_t ticks = uint64_t(entry.UtcTime + FILETIME_1970);
        when.dwLowDateTime = DWORD(ticks);
        when.dwHighDateTime = DWORD(ticks >> 32);
        known = true;
    } else if (!entry.HasUtcTime) {
        FILETIME local;
        known = DosDateTimeToFileTime(entry.DosDate, entry.DosTime, &local) && LocalFileTimeToFileTime(&local, &when);
    }
    // On the open handle: no second open by name.
    if (known && !SetFileTime(impl->file, nullptr, &when, &when)) {
        error = Why("The file's time cannot be set:", impl->target, GetLastError());
        return false;
    }
    HANDLE file = impl->file;
    impl->file = INVALID_HANDLE_VALUE;
    if (!CloseHandle(file)) {
        error = Why("The file cannot be written:", impl->target, GetLastError());
        DeleteFileW(impl->temp.c_str());
        return false;
    }
    impl->pending = impl->temp != impl->target;
    return true;
}

bool UNZIPOUTFILE::Commit(const ZIPENTRY &entry, std::string &error, const char *aside)
{
    if (impl->file != INVALID_HANDLE_VALUE && !Finish(entry, error))
        return false;
    impl->pending = false;
    if (impl->temp == impl->target)
        return true;
    if (aside) {
        std::wstring store = LongPath(aside, "");
        if (!MoveFileW(impl->target.c_str(), store.c_str())) {
            error = Why("The file cannot be replaced:", impl->target, GetLastError());
            DeleteFileW(impl->temp.c_str());
            return false;
        }
        if (!MoveFileW(impl->temp.c_str(), impl->target.c_str())) {
            error = Why("The file cannot be replaced:", impl->target, GetLastError());
            MoveFileW(store.c_str(), impl->target.c_str());
            DeleteFileW(impl->temp.c_str());
            return false;
        }
        return true;
    }
    if (!MoveFileExW(impl->temp.c_str(), impl->target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        error = Why("The file cannot be replaced:", impl->target, GetLastError());
        DeleteFileW(impl->temp.c_str());
        return false;
    }
    return true;
}
