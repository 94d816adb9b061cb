// File-system layer: FILEPATH, FINDFILE and the whole-tree operations the installer,
// its hooks and the uninstaller build on. None of the tree operations stops on an error.
#include "corvid/os/osysfile.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "corvid/base/arvex.h"
#include "corvid/base/dynarray.h"
#include "corvid/base/paths.h"
#include "corvid/os/links.h"

FILEPATH::FILEPATH(const char *text) : Path(text) {}

FILEPATH::FILEPATH(const char *directory, const char *name)
{
    Path = PATHS::JoinPath(directory && *directory ? STRING(directory) : OSYS::CurrentDirectory(),
                           NullGuard(name, "FILEPATH name"), "\\", FALSE);
}

BOOL FILEPATH::Exists() const { return PATHS::Exists(Path.Buffer); }

BOOL FILEPATH::IsDirectory() const { return PATHS::IsDirectory(Path.Buffer); }

STRING FILEPATH::Directory() const { return PATHS::DirectoryPart(Path.Buffer, FALSE); }

STRING FILEPATH::Name() const { return PATHS::NamePart(Path); }

#ifdef _WIN32

FINDFILE::FINDFILE(const char *pattern, STRING &result)
{
    hFind = INVALID_HANDLE_VALUE;
    Result = &result;
    pResult = new (std::nothrow) WIN32_FIND_DATAA;
    ARVEX_ASSERT(this->pResult, NULL);
    Result->Free();
    if (pResult && pattern) {
        hFind = FindFirstFileA(pattern, pResult);
        if (hFind != INVALID_HANDLE_VALUE)
            *Result = pResult->cFileName;
    }
}

FINDFILE::~FINDFILE()
{
    if (hFind != INVALID_HANDLE_VALUE)
        FindClose(hFind);
    delete pResult;
}

BOOL FINDFILE::Next()
{
    if (hFind != INVALID_HANDLE_VALUE && FindNextFileA(hFind, pResult)) {
        *Result = pResult->cFileName;
        return TRUE;
    }
    Result->Free();
    return FALSE;
}

DWORD FINDFILE::Attributes() const
{
    if (hFind == INVALID_HANDLE_VALUE || Result->IsNull())
        return 0;
    return pResult->dwFileAttributes;
}

BOOL OSYS::FileExists(const char *file) { return FILEPATH(file).Exists(); }

STRING OSYS::CurrentDirectory()
{
    char buf[256];
    DWORD n = GetCurrentDirectoryA(sizeof(buf), buf);
    if (n > 0 && n < sizeof(buf))
        return STRING(buf);
    // Longer than the usual buffer: fetch it whole rather than hand out a cut-off path.
    STRING big;
    if (n >= sizeof(buf)) {
        big.Make((int)n, NULL);
        DWORD m = GetCurrentDirectoryA(n + 1, big.Buffer);
        big.Truncate(m > 0 && m <= n ? (int)m : 0);
    }
    return big;
}

STRING OSYS::DirectoryOf(const char *file)
{
    // The drive and directory parts as the C library's path split finds them, without
    // its fixed-size part buffers.
    STRING name(file);
    name.NotNull();
    STRING drive;
    int start = 0;
    if (name.StrLen >= 2 && name.Buffer[1] == ':') {
        drive = name.Left(2);
        start = 2;
    }
    int end = start;
    for (int i = start; i < name.StrLen; i++)
        if (name.Buffer[i] == '\\' || name.Buffer[i] == '/')
            end = i + 1;
    STRING dir = name.Mid(start, end - start);

    if (drive.IsNull() && dir.StrLen == 0)
        return CurrentDirectory();
    // A network path names its server itself; the current drive in front would make it
    // a folder of that drive.
    bool network = drive.IsNull() && dir.StrLen >= 2 && (dir.Buffer[0] == '\\' || dir.Buffer[0] == '/') &&
                   (dir.Buffer[1] == '\\' || dir.Buffer[1] == '/');
    STRING result = network ? STRING("") : drive.IsNull() ? CurrentDirectory().Left(2) : drive;
    result.Append(dir);
    if (result.StrLen > 3 && result.Buffer[result.StrLen - 1] == '\\')
        result.CutRight(1);
    return result;
}

BOOL OSYS::MakeDirectories(const char *path)
{
    STRING all(path);
    STRING prefix("");
    for (int i = 0;; i++) {
        STRING field = all.Token(i, "\\");
        if (field.IsNull())
            break;
        prefix.Append(field);
        if (!FILEPATH(prefix.Buffer).IsDirectory())
            CreateDirectoryA(prefix.Buffer, NULL);
        prefix.Append("\\");
    }
    return FILEPATH(path).IsDirectory();
}

namespace {

// One entry of a walk: a link (or an entry that resolves elsewhere) is listed and
// marked, never descended.
struct TREEENTRY {
    std::wstring Path;
    bool Directory;
    bool Link;
};

// The entries below dir matching pattern, each directory after its contents. expected
// is dir's final path (empty when the system cannot tell), against which a folder is
// found to be a link even where its attributes do not say so.
void Walk(const std::wstring &dir, const std::wstring &expected, const std::wstring &pattern, bool recurse,
          std::vector<TREEENTRY> &out)
{
    std::wstring base = dir;
    if (!base.empty() && base.back() != L'\\' && base.back() != L'/')
        base += L'\\';
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((base + pattern).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        std::wstring name = data.cFileName;
        std::wstring path = base + name;
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            out.push_back({path, false, (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
            continue;
        }
        if (name[0] == L'.' || !recurse)
            continue;
        std::wstring subexpected = OSYS::ExpectedPath(expected, name);
        bool link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || OSYS::IsLink(path, subexpected);
        if (!link)
            Walk(path, subexpected, pattern, recurse, out);
        out.push_back({path, true, link});
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

std::wstring Wide(const char *text) { return OSYS::WideText(text, CP_ACP); }

}  // namespace

int OSYS::ListFiles(const char *dir, const char *pattern, DYNARRAY *list, BOOL recurse)
{
    std::vector<TREEENTRY> entries;
    std::wstring wdir = Wide(dir && *dir ? dir : CurrentDirectory().Buffer);
    Walk(wdir, FinalPath(wdir), Wide(pattern), recurse != FALSE, entries);
    if (list)
        for (const TREEENTRY &e : entries)
            list->Add(STRING(NarrowText(e.Path, CP_ACP).c_str()));
    return (int)entries.size();
}

BOOL OSYS::CopyTree(const char *fromdir, const char *to, const char *pattern, BOOL recurse, BOOL failifexists)
{
    std::wstring from = Wide(NullGuard(fromdir, "CopyTree from"));
    std::wstring target = Wide(to);
    std::vector<TREEENTRY> entries;
    Walk(from, FinalPath(from), Wide(pattern), recurse != FALSE, entries);
    entries.push_back({from, true, false});
    BOOL ok = TRUE;
    // From the last to the first: every folder before its contents.
    for (size_t i = entries.size(); i-- > 0;) {
        const TREEENTRY &e = entries[i];
        // A link's target is not ours to copy.
        if (e.Link)
            continue;
        std::wstring rest = e.Path.substr(from.size());
        std::wstring dest = target;
        // A source given with its trailing backslash (a drive root always is) leaves
        // the rest without one: put it back, or the files land beside the target.
        if (!rest.empty() && rest[0] != L'\\' && rest[0] != L'/' && !dest.empty() && dest.back() != L'\\' &&
            dest.back() != L'/')
            dest += L'\\';
        dest += rest;
        if (e.Directory) {
            MakeDirectories(NarrowText(dest, CP_ACP).c_str());
            if (GetFileAttributesW(dest.c_str()) == INVALID_FILE_ATTRIBUTES)
                CreateDirectoryW(dest.c_str(), NULL);
        } else if (!CopyFileW(e.Path.c_str(), dest.c_str(), failifexists)) {
            ok = FALSE;
        }
    }
    return ok;
}

int OSYS::DeleteTree(const char *dir, const char *pattern, BOOL recurse)
{
    // An empty name would stand for the current directory: never wipe that by accident
    // (an unset path from a registration, say). Callers who mean it pass ".".
    if (dir == NULL || *dir == 0) {
        ARVEX_ASSERT(dir!=NULL && *dir!=0, "DeleteTree");
        return 0;
    }
    std::wstring top = Wide(dir);
    while (top.size() > 3 && (top.back() == L'\\' || top.back() == L'/'))
        top.pop_back();
    // A folder that is itself a link goes as a link: what it leads to is not ours.
    std::wstring parentfinal = FinalPath(top + L"\\..");
    size_t cut = top.find_last_of(L"\\/");
    std::wstring topname = cut == std::wstring::npos ? top : top.substr(cut + 1);
    std::wstring topexpected = ExpectedPath(parentfinal, topname);
    if (IsLink(top, topexpected)) {
        DeleteEntry(top, std::wstring(), true);
        return 1;
    }
    std::wstring topfinal = FinalPath(top);
    std::vector<TREEENTRY> entries;
    Walk(top, topfinal, Wide(pattern), recurse != FALSE, entries);
    entries.push_back({top, true, false});
    std::vector<const TREEENTRY *> folders;
    for (const TREEENTRY &e : entries) {
        std::wstring expected = topfinal.empty() ? std::wstring() : topfinal + e.Path.substr(top.size());
        if (e.Directory && !e.Link)
            folders.push_back(&e);
        else
            DeleteEntry(e.Path, expected, true);
    }
    // Contents before parents, the folder itself last; one that is not empty stays.
    for (const TREEENTRY *e : folders)
        DeleteEntry(e->Path, topfinal.empty() ? std::wstring() : topfinal + e->Path.substr(top.size()), false);
    return (int)folders.size();
}

#endif  // _WIN32
