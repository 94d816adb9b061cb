#include "setup/uninstall/uninstallremoval.h"

#include <shlobj.h>

#include <vector>

#include "corvid/base/arvex.h"
#include "corvid/os/links.h"
#include "corvid/base/fields.h"
#include "corvid/os/osys.h"
#include "corvid/os/osysfile.h"
#include "corvid/os/registry.h"
#include "setup/core/tempnames.h"
#include "setup/registration/registration.h"
#include "setup/core/uninstallrules.h"
#include "setup/shared/hooks.h"

namespace UNINSTALLREMOVAL {

// Paths are compared as UTF-8 here: names the ANSI code page cannot hold stay exact.
static STRING Utf8(const std::wstring &w) { return STRING(OSYS::NarrowText(w, CP_UTF8).c_str()); }

static std::wstring WideUtf8(const char *text) { return OSYS::WideText(text, CP_UTF8); }

// The folder as Windows resolves it: full, long names (an 8.3 name must not slip past).
static std::wstring Resolved(const std::wstring &dir)
{
    DWORD n = GetFullPathNameW(dir.c_str(), 0, NULL, NULL);
    if (n == 0)
        return dir;
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(dir.c_str(), n, &full[0], NULL);
    if (n == 0 || n >= full.size())
        return dir;
    full.resize(n);
    n = GetLongPathNameW(full.c_str(), NULL, 0);
    if (n == 0)
        return full;
    std::wstring longer(n, L'\0');
    n = GetLongPathNameW(full.c_str(), &longer[0], n);
    if (n == 0 || n >= longer.size())
        return full;
    longer.resize(n);
    return longer;
}

// The forms of a folder the guard judges: as given, full and long, and with every link
// resolved.
static std::vector<std::wstring> Forms(const std::wstring &dir)
{
    std::vector<std::wstring> forms = {dir, Resolved(dir)};
    std::wstring final = OSYS::FinalPath(dir);
    if (!final.empty())
        forms.push_back(final);
    return forms;
}

static std::vector<STRING> GuardedFolders()
{
    static const int folders[] = {
        CSIDL_WINDOWS,          CSIDL_SYSTEM,          CSIDL_SYSTEMX86,          CSIDL_PROGRAM_FILES,
        CSIDL_PROGRAM_FILESX86, CSIDL_PROGRAM_FILES_COMMON, CSIDL_PROGRAM_FILES_COMMONX86, CSIDL_PROFILE,
        CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_PERSONAL,   CSIDL_COMMON_DOCUMENTS,
        CSIDL_APPDATA,          CSIDL_LOCAL_APPDATA,   CSIDL_COMMON_APPDATA,     CSIDL_PROGRAMS,
        CSIDL_COMMON_PROGRAMS,  CSIDL_STARTMENU,       CSIDL_COMMON_STARTMENU,   CSIDL_MYMUSIC,
        CSIDL_MYPICTURES,       CSIDL_MYVIDEO,         CSIDL_TEMPLATES,          CSIDL_FAVORITES,
    };
    std::vector<STRING> list;
    auto add = [&](const std::wstring &p) {
        if (!p.empty())
            for (const std::wstring &form : Forms(p))
                list.push_back(Utf8(form));
    };
    wchar_t path[MAX_PATH * 2];
    for (int f : folders) {
        if (SHGetFolderPathW(NULL, f, NULL, SHGFP_TYPE_CURRENT, path) == S_OK)
            add(path);
    }
    if (GetWindowsDirectoryW(path, MAX_PATH))
        add(path);
    if (GetSystemDirectoryW(path, MAX_PATH))
        add(path);
    if (GetTempPathW(MAX_PATH, path))
        add(path);
    static const wchar_t *const variables[] = {L"TEMP", L"TMP", L"USERPROFILE", L"SystemRoot", L"ProgramFiles",
                                               L"ALLUSERSPROFILE"};
    for (const wchar_t *v : variables) {
        DWORD n = GetEnvironmentVariableW(v, path, MAX_PATH);
        if (n > 0 && n < MAX_PATH)
            add(path);
    }
    static const int ours[] = {0, 2, 5, 6, 8, 10, 11};
    for (int f : ours)
        add(OSYS::WideText(GetWin32SystemPath(f).Buffer, CP_ACP));
    return list;
}

static BOOL MayDeleteWide(const std::wstring &dir, const std::vector<STRING> &guarded)
{
    if (dir.empty())
        return FALSE;
    for (const std::wstring &form : Forms(dir)) {
        STRING text = Utf8(form);
        if (!UNINSTALLRULES::MayDeleteTree(text.Buffer, guarded.data(), (int)guarded.size()))
            return FALSE;
    }
    return TRUE;
}

// The final path a folder has when it is no link: its parent's final path and its name.
static std::wstring ExpectedFinal(const std::wstring &dir)
{
    std::wstring d = dir;
    while (d.size() > 3 && (d.back() == L'\\' || d.back() == L'/'))
        d.pop_back();
    size_t cut = d.find_last_of(L"\\/");
    if (cut == std::wstring::npos)
        return std::wstring();
    return OSYS::ExpectedPath(OSYS::FinalPath(d + L"\\.."), d.substr(cut + 1));
}

void Remove(const JOB &job, RESULT &result, HWND frame, HWND bar)
{
    SETUPHOOKS::CallNewSetupHook(8, 0, frame, bar, nullptr, job.RemoveAll ? 1 : 0);
    RemoveProduct(job, result);
    RemoveRegistration(job.ProductKey.Buffer);
    SETUPHOOKS::CallSetupHook(3, nullptr);
    SETUPHOOKS::CallNewSetupHook(9, 0, frame, bar, nullptr, 0);
}

BOOL MayDeleteTree(const char *dir)
{
    if (!dir || !*dir)
        return FALSE;
    return MayDeleteWide(OSYS::WideText(dir, CP_ACP), GuardedFolders());
}

namespace {

BOOL SameNameW(const char *a, const char *b)
{
    return lstrcmpiW(WideUtf8(a).c_str(), WideUtf8(b).c_str()) == 0;
}

std::wstring Relative(const STRING &field)
{
    std::wstring rel = WideUtf8(UNINSTALLRULES::NormalPath(field.Buffer).Buffer);
    for (wchar_t &c : rel)
        if (c == L'/')
            c = L'\\';
    return rel;
}

const char *Reason(OSYS::DELETERESULT r, DWORD code, STRING &buf)
{
    if (r == OSYS::DELETE_LINKKEPT)
        return "it is a link or lies behind one, which is left in place";
    STRING text = OSYS::ErrorText((int)code);
    text.NotNull();
    text.Strip('R', "\r\n .");
    buf.Format("%s (%lu)", text.Buffer, (unsigned long)code);
    return buf.Buffer;
}

struct REMOVAL {
    const JOB &Job;
    RESULT &Result;
    std::wstring Dir;       // the installation folder
    std::wstring DirFinal;  // and where it really is
    std::vector<STRING> Guarded;
};

void RemoveListedFiles(REMOVAL &r, const STRING &files, const STRING &protect)
{
    for (int i = 0;; i++) {
        STRING field = files.Token(i, "|");
        if (field.IsNull())
            break;
        // Empty fields and the archive's own folder entries name no file.
        if (!field.StrLen || field.Buffer[field.StrLen - 1] == '/' || field.Buffer[field.StrLen - 1] == '\\')
            continue;
        if (UNINSTALLRULES::IsProtected(field.Buffer, protect.Buffer, SameNameW)) {
            LogPrintf("Uninstall: %s is protected\n", field.Buffer);
            r.Result.Protected++;
            continue;
        }
        if (!UNINSTALLRULES::StaysInside(field.Buffer)) {
            LogPrintf("Uninstall: %s lies outside the installation folder, kept\n", field.Buffer);
            r.Result.Outside++;
            continue;
        }
        r.Result.Listed++;
        std::wstring rel = Relative(field);
        DWORD code = 0;
        OSYS::DELETERESULT d = OSYS::DeleteEntry(r.Dir + L"\\" + rel, OSYS::ExpectedPath(r.DirFinal, rel), true, &code);
        LogPrintfLevel(2, "Uninstall: delete %s %d\n", field.Buffer, (int)d);
        if (d == OSYS::DELETE_DONE || d == OSYS::DELETE_MISSING || d == OSYS::DELETE_LINKREMOVED) {
            r.Result.Removed++;
            continue;
        }
        STRING buf;
        STRING line;
        line.Format("%s: %s", field.Buffer, Reason(d, code, buf));
        LogPrintf("Uninstall: %s could not be removed: %s\n", field.Buffer, Reason(d, code, buf));
        r.Result.KeptFiles.Append(field).Append("\n");
        r.Result.KeptReasons.Append(line).Append("\n");
    }
}

bool IsLeftover(const char *name) { return TEMPNAMES::IsExtractorName(name); }

// Each folder that held listed files, once it is empty, deepest first; then the
// installation folder itself. Never a guarded folder, never a link.
void RemoveEmptiedFolders(REMOVAL &r, const STRING &files)
{
    std::vector<STRING> folders = UNINSTALLRULES::ListedFolders(files.Buffer, SameNameW);
    folders.push_back(STRING(""));
    for (const STRING &f : folders) {
        std::wstring rel = Relative(f);
        std::wstring path = rel.empty() ? r.Dir : r.Dir + L"\\" + rel;
        std::wstring expected = rel.empty() ? ExpectedFinal(r.Dir) : OSYS::ExpectedPath(r.DirFinal, rel);
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
            continue;
        if (OSYS::IsLink(path, expected))
            continue;
        r.Result.Leftovers += OSYS::DeleteFilesWhere(path, L"~unz*.tmp", IsLeftover);
        if (!MayDeleteWide(path, r.Guarded))
            continue;
        if (OSYS::DeleteEntry(path, expected, false) == OSYS::DELETE_DONE) {
            r.Result.FoldersRemoved++;
            LogPrintfLevel(2, "Uninstall: removed the emptied folder %s\n", Utf8(path).Buffer);
        }
    }
}

// A shortcut name must stay a name: no folder part, no drive.
BOOL IsPlainName(const STRING &name)
{
    return name.StrLen && UNINSTALLRULES::StaysInside(name.Buffer) &&
           UNINSTALLRULES::FileNamePart(name.Buffer).StrLen == name.StrLen;
}

void RemoveLinks(const STRING &folder, const STRING &names, const char *const *extensions, int count)
{
    std::wstring dir = OSYS::WideText(folder.Buffer, CP_ACP);
    std::wstring final = OSYS::FinalPath(dir);
    for (int i = 0;; i++) {
        STRING name = names.Token(i, "|");
        if (name.IsNull())
            break;
        if (!IsPlainName(name))
            continue;
        for (int e = 0; e < count; e++) {
            std::wstring file = OSYS::WideText((name || extensions[e]).Buffer, CP_ACP);
            OSYS::DeleteEntry(dir + L"\\" + file, OSYS::ExpectedPath(final, file), false);
        }
    }
}

void RemoveTree(REMOVAL &r, const STRING &dir, BOOL &refused)
{
    if (!dir.StrLen || !FILEPATH(dir.Buffer).IsDirectory())
        return;
    std::wstring wdir = OSYS::WideText(dir.Buffer, CP_ACP);
    // A folder that is itself a link: the link may go, never what it leads to.
    if (OSYS::IsLink(wdir, ExpectedFinal(wdir))) {
        if (OSYS::DeleteEntry(wdir, std::wstring(), true) == OSYS::DELETE_LINKREMOVED) {
            LogPrintf("Uninstall: %s is a link; the link was removed, not what it leads to\n", dir.Buffer);
            return;
        }
        LogPrintf("Uninstall: %s is a link, which is left in place; what it leads to is not deleted\n", dir.Buffer);
    } else if (!MayDeleteWide(wdir, r.Guarded)) {
        LogPrintf("Uninstall: %s holds system or user folders, not deleted as a whole\n", dir.Buffer);
    } else {
        OSYS::DeleteTree(dir.Buffer, "*.*", TRUE);
        return;
    }
    refused = TRUE;
    r.Result.RefusedFolders.Append(dir).Append("\n");
}

STRING Utf8FromAnsi(const STRING &ansi) { return Utf8(OSYS::WideText(ansi.Buffer, CP_ACP)); }

}  // namespace

void RemoveProduct(const JOB &job, RESULT &result)
{
    const char *key = job.ProductKey.Buffer;
    STRING files = REGISTRATION::ReadFiles(key);
    STRING startmenu = REGISTRATION::Read(key, REGISTRATION::VALUE::STARTMENU);
    STRING startfiles = REGISTRATION::Read(key, REGISTRATION::VALUE::STARTMENUFILES);
    STRING desktopfiles = REGISTRATION::Read(key, REGISTRATION::VALUE::DESKTOPFILES);
    STRING protect = Utf8FromAnsi(REGISTRATION::Read(key, REGISTRATION::VALUE::PROTECT));
    SETUPHOOKS::CallSetupHook(2, job.InstallDir.Buffer);

    result = RESULT();
    result.RefusedFolders = "";
    result.KeptFiles = "";
    result.KeptReasons = "";
    REMOVAL r{job, result, OSYS::WideText(job.InstallDir.Buffer, CP_ACP), std::wstring(), GuardedFolders()};
    while (r.Dir.size() > 3 && (r.Dir.back() == L'\\' || r.Dir.back() == L'/'))
        r.Dir.pop_back();
    r.DirFinal = OSYS::FinalPath(r.Dir);

    RemoveListedFiles(r, files, protect);
    RemoveEmptiedFolders(r, files);
    if (result.Leftovers)
        LogPrintf("Uninstall: %d temporary files of an interrupted installation removed\n", result.Leftovers);

    static const char *const startext[] = {".LNK", ".URL"};
    if (startmenu.StrLen && FILEPATH(startmenu.Buffer).IsDirectory()) {
        RemoveLinks(startmenu, startfiles, startext, 2);
        std::wstring folder = OSYS::WideText(startmenu.Buffer, CP_ACP);
        if (MayDeleteWide(folder, r.Guarded))
            OSYS::DeleteEntry(folder, ExpectedFinal(folder), false);
    }
    static const char *const deskext[] = {".LNK"};
    STRING desktop = GetWin32SystemPath(8);
    if (desktop.StrLen)
        RemoveLinks(desktop, desktopfiles, deskext, 1);

    if (job.RemoveAll) {
        RemoveTree(r, job.InstallDir, result.InstallTreeRefused);
        STRING root = STRING("Software\\") || UNINSTALLRULES::SettingsRootWord(key);
        STRING settings = root || "\\" || key;
        STRING datadir = REGISTRATION::ReadValue(HKEY_CURRENT_USER, settings.Buffer, "ApplicationDataDir");
        RemoveTree(r, datadir, result.DataTreeRefused);
        REGISTRATION::DeleteKeyTree(HKEY_CURRENT_USER, settings.Buffer);
        // A per-user product keeps its hands off the machine's keys.
        if (!REGISTRATION::PerUser())
            REGISTRATION::DeleteKeyTree(HKEY_LOCAL_MACHINE, settings.Buffer);
        // The tree may have taken what the files' own deletion could not.
        STRING kept = result.KeptFiles, reasons = result.KeptReasons;
        result.KeptFiles = "";
        result.KeptReasons = "";
        for (int i = 0;; i++) {
            STRING field = kept.Token(i, "\n");
            if (field.IsNull() || !field.StrLen)
                break;
            if (GetFileAttributesW((r.Dir + L"\\" + Relative(field)).c_str()) == INVALID_FILE_ATTRIBUTES) {
                result.Removed++;
                continue;
            }
            result.KeptFiles.Append(field).Append("\n");
            result.KeptReasons.Append(reasons.Token(i, "\n")).Append("\n");
        }
    }
}

void RemoveRegistration(const char *productkey)
{
    REGISTRATION::Remove(productkey);
    SetAutostart(productkey, NULL);
}

}  // namespace UNINSTALLREMOVAL
