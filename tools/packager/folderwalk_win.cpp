#include "folderwalk.h"

#include <windows.h>
#include <shellapi.h>

#include "corvid/base/codepage.h"

namespace {

std::wstring Wide(const std::string &text) { return WideText(text, CODEPAGE_UTF8); }

std::string Utf8(const wchar_t *text) { return NarrowText(text, wcslen(text), CODEPAGE_UTF8); }

std::string LastError(const std::string &path)
{
    DWORD code = GetLastError();
    wchar_t *text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::string message = text ? Utf8(text) : "error " + std::to_string(code);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return path + ": " + message;
}

int64_t UnixTime(const FILETIME &t)
{
    int64_t ticks = (static_cast<int64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    return ticks / 10000000 - 11644473600LL;
}

}  // namespace

bool ReadFolder(const std::string &folder, std::vector<FOLDERENTRY> &entries, std::string &error)
{
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(Wide(folder + "/*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        error = LastError(folder);
        return false;
    }
    do {
        FOLDERENTRY entry;
        entry.Name = Utf8(found.cFileName);
        if (entry.Name == "." || entry.Name == "..")
            continue;
        entry.ModTime = UnixTime(found.ftLastWriteTime);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            entry.Problem = "a link (links are not followed)";
        else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            entry.IsFolder = true;
        else
            entry.Size = (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        entries.push_back(entry);
        if (!entry.Problem.empty())
            break;
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return true;
}

FILE *OpenPath(const std::string &path, const char *mode) { return _wfopen(Wide(path).c_str(), Wide(mode).c_str()); }

bool MoveOver(const std::string &from, const std::string &to, std::string &error)
{
    if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;
    error = LastError(to);
    return false;
}

void RemoveFile(const std::string &path) { DeleteFileW(Wide(path).c_str()); }

bool IsFolder(const std::string &path)
{
    DWORD a = GetFileAttributesW(Wide(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(const std::string &path)
{
    DWORD a = GetFileAttributesW(Wide(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> FilesIn(const std::string &folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(Wide(folder + "/*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(Utf8(found.cFileName));
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
}

std::vector<std::string> ProgramArguments(int argc, char **argv)
{
    int n = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &n);
    if (!wide)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> args;
    for (int i = 0; i < n; i++)
        args.push_back(Utf8(wide[i]));
    LocalFree(wide);
    return args;
}

bool SeekFile(FILE *file, uint64_t offset) { return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0; }

namespace {

bool FileIdentity(const std::string &path, BY_HANDLE_FILE_INFORMATION &info)
{
    HANDLE h = CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return ok;
}

}  // namespace

bool SameFile(const std::string &a, const std::string &b)
{
    BY_HANDLE_FILE_INFORMATION x, y;
    return FileIdentity(a, x) && FileIdentity(b, y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}
