// File-system layer: FILEPATH, FINDFILE and the whole-tree operations the installer,
// its hooks and the uninstaller build on. None of the tree operations stops on an error.
#include "corvid/os/osysfile.h"

#include <cstring>
#include <new>

#include "corvid/base/arvex.h"
#include "corvid/base/dynarray.h"
#include "corvid/base/paths.h"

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

namespace {

// The from-directory check of CopyTree compares without regard to case.
struct NOCASETEXT {
    const char *Text;
};

bool operator==(const STRING &s, const NOCASETEXT &t) { return StrICmp(s.Buffer, t.Text, 1) == 0; }

}  // namespace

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

int OSYS::ListFiles(const char *dir, const char *pattern, DYNARRAY *list, BOOL recurse)
{
    int count = 0;
    STRING name;
    FINDFILE find(FILEPATH(dir, pattern).Path.Buffer, name);
    for (; !name.IsNull(); find.Next()) {
        if (!(find.Attributes() & FILE_ATTRIBUTE_DIRECTORY)) {
            count++;
            if (list)
                list->Add(FILEPATH(dir, name.Buffer).Path);
        } else if (name.Buffer[0] != '.' && recurse) {
            STRING sub = FILEPATH(dir, name.Buffer).Path;
            count += ListFiles(sub.Buffer, pattern, list, recurse) + 1;
            if (list)
                list->Add(sub);
        }
    }
    return count;
}

BOOL OSYS::CopyTree(const char *fromdir, const char *to, const char *pattern, BOOL recurse, BOOL failifexists)
{
    DYNARRAY list;
    ListFiles(fromdir, pattern, &list, recurse);
    list.Add(STRING(fromdir));
    NOCASETEXT from = {NullGuard(fromdir, "CopyTree from")};
    int fl = (int)strlen(from.Text);
    BOOL ok = TRUE;
    for (int i = list.Count() - 1; i >= 0; i--) {
        STRING source = *list.Get(i);
        if (!(source.Left(fl) == from)) {
            ARVEX_ASSERTF(source.Left(fl)==from, "%s", NullGuard(source.Buffer, "CopyTree source"));
            continue;
        }
        STRING target(to);
        target.NotNull();
        STRING rest = source.Mid(fl);
        // A source given with its trailing backslash (a drive root always is) leaves
        // the rest without one: put it back, or the files land beside the target.
        if (rest.StrLen > 0 && !PATHS::IsSeparator(rest.Buffer[0]) && target.StrLen > 0 &&
            !PATHS::IsSeparator(target.Buffer[target.StrLen - 1]))
            target.Append("\\");
        target.Append(rest);
        if (FILEPATH(source.Buffer).IsDirectory()) {
            MakeDirectories(target.Buffer);
        } else if (!CopyFileA(source.Buffer, target.Buffer, failifexists)) {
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
    DYNARRAY list;
    ListFiles(dir, pattern, &list, recurse);
    list.Add(STRING(dir));
    for (int i = 0; i < list.Count();) {
        FILEPATH item(list.Get(i)->Buffer);
        if (item.Exists() && !item.IsDirectory()) {
            DeleteFileA(item.Path.Buffer);
            list.Delete(i);
        } else {
            i++;
        }
    }
    int n = list.Count();
    for (int i = 0; i < n; i++)
        RemoveDirectoryA(list.Get(i)->Buffer);
    return n;
}

#endif  // _WIN32
