#include "folderwalk.h"

#include <windows.h>
#include <shellapi.h>

namespace {

std::wstring Wide(const std::string &text)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(n > 0 ? n : 1, L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &wide[0], n);
    wide.resize(wcslen(wide.c_str()));
    return wide;
}

std::string Utf8(const wchar_t *text)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 1, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
    out.resize(strlen(out.c_str()));
    return out;
}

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

bool Walk(const std::string &root, const std::string &relative, std::vector<FOLDERITEM> &items, std::string &error)
{
    std::string folder = relative.empty() ? root : root + "/" + relative;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(Wide(folder + "/*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        error = LastError(folder);
        return false;
    }
    bool ok = true;
    bool empty = true;
    size_t self = relative.empty() ? 0 : items.size() - 1;
    do {
        std::string name = Utf8(found.cFileName);
        if (name == "." || name == "..")
            continue;
        empty = false;
        FOLDERITEM item;
        item.Name = relative.empty() ? name : relative + "/" + name;
        item.ModTime = UnixTime(found.ftLastWriteTime);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            error = root + "/" + item.Name + ": a link (links are not followed)";
            ok = false;
        } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            item.IsFolder = true;
            items.push_back(item);
            ok = Walk(root, item.Name, items, error);
        } else {
            item.Size = (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
            items.push_back(item);
        }
    } while (ok && FindNextFileW(find, &found));
    FindClose(find);
    if (ok && empty && !relative.empty())
        items[self].IsEmptyFolder = true;
    return ok;
}

}  // namespace

bool ListFolder(const std::string &root, std::vector<FOLDERITEM> &items, std::string &error)
{
    items.clear();
    if (!IsFolder(root)) {
        error = root + ": not a folder";
        return false;
    }
    return Walk(root, "", items, error);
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
