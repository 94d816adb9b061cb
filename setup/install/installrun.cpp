#include "setup/install/installrun.h"

#include <memory>
#include <set>
#include <string>

#include <objbase.h>

#include <cstdlib>
#include <cstring>

#include "corvid/base/arvex.h"
#include "corvid/base/codepage.h"
#include "corvid/base/fields.h"
#include "corvid/os/osys.h"
#include "corvid/os/osysfile.h"
#include "corvid/ui/winmisc.h"
#include "setup/core/installinfo.h"
#include "setup/core/setupcfg.h"
#include "setup/core/uninstallrules.h"
#include "setup/install/installjournal.h"
#include "setup/archive/payload.h"
#include "setup/archive/unzipperplatform.h"
#include "setup/shared/setup.h"
#include "setup/install/shelllinks.h"
#include "setup/registration/registration.h"
#include "setup/shared/hooks.h"
#include "corvid/base/sysinfo.h"
#include "setup/core/articles.h"

namespace {

// The reader's names are UTF-8; the registry and the questions use the ANSI code page.
STRING Ansi(const STRING &utf8) { return utf8.IsNull() ? utf8 : STRING(AnsiFromUtf8(utf8.Buffer).c_str()); }

// The reader's reason as a clause of our own lines: ANSI, no closing full stop.
STRING Reason(const UNZIPPER &zip)
{
    STRING reason = Ansi(STRING(zip.LastError()));
    reason.NotNull();
    reason.Strip('R', ".");
    return reason;
}

// Extracts one archive; FALSE when Retry gave up on a file or the run was cancelled.
// An archive that cannot be read, or holds nothing, is a failure, not an empty product.
BOOL ExtractArchive(const INSTALLRUN::ANSWERS &calls, INSTALLJOURNAL &journal, const char *archive,
                    BOOL showprogress, STRING &files, STRING &exact, uint64_t &bytes, STRING &reason)
{
    UNZIPPER zip;
    if (calls.Ask)
        zip.SetAsk(calls.Ask, calls.Context);
    zip.SetJournal(&journal);
    for (;;) {
        if (zip.Open(archive, SETUP::ConfigValue("ProtectedFiles").Buffer, SETUP::ConfigValue("AskOverwrite").Buffer)) {
            if (zip.Count() > 0)
                break;
            zip.Close();
            reason = "the archive holds no files";
        } else {
            reason = Reason(zip);
        }
        LogPrintf("CopyWorker: %s: cannot be read: %s\n", archive, reason.Buffer);
        if (!calls.Retry(calls.Context, STRING(archive), reason))
            return FALSE;
    }
    uint64_t total = zip.Total();
    uint64_t done = 0;
    // The entries on every core; the questions, the journal, the progress and the list
    // stay on this thread, in the archive's order.
    auto cancelled = [&]() {
        if (!calls.Cancelled || !calls.Cancelled(calls.Context))
            return false;
        reason = "the installation was cancelled";
        return true;
    };
    if (cancelled())
        return FALSE;
    UNZIPRUN run;
    run.Done = [&](size_t i, int) {
        done += zip.Size(i);
        if (showprogress && calls.Progress)
            calls.Progress(calls.Context, UnzipPercent(done, total));
        AppendListItem(files, Ansi(STRING(zip.Name(i))).Buffer);
        AppendListItem(exact, STRING(zip.Name(i)).Buffer);
        return i + 1 == zip.Count() || !cancelled();
    };
    run.Retry = [&](size_t i) {
        STRING shown = Ansi(STRING(zip.Name(i)));
        reason = Reason(zip);
        LogPrintf("CopyWorker: %s: %s\n", shown.Buffer, reason.Buffer);
        return calls.Retry(calls.Context, shown, reason) && !cancelled();
    };
    return zip.ExtractAll(SETUP::InstallPath.Buffer, run) ? TRUE : FALSE;
}

uint64_t FileSize(const char *file)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(file, GetFileExInfoStandard, &data))
        return 0;
    return ((uint64_t)data.nFileSizeHigh << 32) | data.nFileSizeLow;
}

std::wstring Wide(const char *utf8) { return WideText(utf8, strlen(utf8), CODEPAGE_UTF8); }

std::string Utf8(const STRING &ansi) { return UnzipNativeToUtf8(ansi.Buffer ? ansi.Buffer : ""); }

// A "CopyToDest" file, replaced through the journal like an archive's file.
BOOL CopyToDest(INSTALLJOURNAL &journal, const STRING &name, STRING &reason)
{
    STRING target = SETUP::InstallPath || "\\" || name;
    std::string aside, error;
    BOOL exists = OSYS::FileExists(target.Buffer);
    if (exists ? !journal.Replacing(Utf8(name), aside, error) : !journal.Creating(Utf8(name), false, error)) {
        reason = error.c_str();
        return FALSE;
    }
    if (exists && !MoveFileA(target.Buffer, aside.c_str())) {
        reason = STRING(name) || ": " || SystemErrorText((int)GetLastError()).c_str();
        return FALSE;
    }
    if (!CopyFileA(name.Buffer, target.Buffer, TRUE))
        LogPrintf("CopyWorker: %s not copied: %s\n", name.Buffer, SystemErrorText((int)GetLastError()).c_str());
    return TRUE;
}

// setup.fil, custom.fil and the "CopyToDest" files; FALSE when Retry gave up.
BOOL CopyProductFiles(const INSTALLRUN::ANSWERS &calls, INSTALLJOURNAL &journal, STRING &files, STRING &exact,
                      uint64_t &bytes, STRING &reason)
{
    // A 64-bit product's files for the system folders go into the 64-bit ones.
    std::unique_ptr<FSREDIRECTIONOFF> native(REGISTRATION::Wide64() ? new FSREDIRECTIONOFF : nullptr);
    SETUP::ConfigValue("AskOverwrite", "");
    SETUP::ConfigValue("ProtectedFiles", "");
    BOOL complete = ExtractArchive(calls, journal, "setup.fil", TRUE, files, exact, bytes, reason);
    if (complete && (OSYS::FileExists("custom.fil") || PAYLOAD::FindPart("custom.fil")))
        complete = ExtractArchive(calls, journal, "custom.fil", FALSE, files, exact, bytes, reason);
    if (!complete)
        return FALSE;
    for (const STRING &name : ListFields(SETUP::ConfigValue("CopyToDest"))) {
        if (!CopyToDest(journal, name, reason))
            return FALSE;
        AppendListItem(files, name.Buffer);
        AppendListItem(exact, Utf8(name).c_str());
    }
    return TRUE;
}

// The same name as the file system sees it: no case, "/" and "\" alike.
STRING NameKey(const STRING &name)
{
    STRING key(name);
    key.Replace("/", "\\", 1);
    CharLowerA(key.Buffer);
    return key;
}

// What the earlier registration listed and this run did not install goes, but never a
// protected file or one outside the folder.
void DropEarlierFiles(INSTALLJOURNAL &journal, const STRING &earlier, const STRING &files, const STRING &protect)
{
    std::set<std::string> now;
    for (const STRING &f : ListFields(files))
        now.insert(NameKey(f).Buffer);
    for (const STRING &f : ListFields(earlier)) {
        if (now.count(NameKey(f).Buffer) || UNINSTALLRULES::IsProtected(f.Buffer, protect.Buffer) ||
            !UNINSTALLRULES::StaysInside(f.Buffer))
            continue;
        STRING path = SETUP::InstallPath || "\\" || f;
        if (OSYS::FileExists(path.Buffer) && journal.Drop(Utf8(f)))
            LogPrintf("CopyWorker: %s of the earlier version removed\n", f.Buffer);
    }
}

// The earlier links in folder that the new list does not name again; only plain names.
void DropEarlierLinks(const STRING &folder, const STRING &earlier, const STRING &now, const char *const *extensions,
                      int count)
{
    std::set<std::string> made;
    for (const STRING &n : ListFields(now))
        made.insert(NameKey(n).Buffer);
    for (const STRING &name : ListFields(earlier)) {
        if (made.count(NameKey(name).Buffer) || !UNINSTALLRULES::StaysInside(name.Buffer) ||
            UNINSTALLRULES::FileNamePart(name.Buffer).StrLen != name.StrLen)
            continue;
        for (int e = 0; e < count; e++) {
            STRING file = folder || "\\" || name || extensions[e];
            if (DeleteFileA(file.Buffer))
                LogPrintf("Shortcuts: %s of the earlier version removed\n", file.Buffer);
        }
    }
}

INSTALLRUN::RESULT Run;

}  // namespace

namespace INSTALLRUN {

// Owned by this process's active window when it has one: the question comes on the copy
// page's worker thread, whose own active window is none.
BOOL AskOverwrite(void *, const char *subject)
{
    STRING caption = SETUP::Text(2993);
    STRING format = SETUP::Text(2992);
    std::string shown = NarrowText(WideText(subject, strlen(subject), CODEPAGE_UTF8), CODEPAGE_ANSI);
    STRING text;
    text.Format(NullGuard(format.Buffer, "AskOverwrite"), shown.c_str());
    text = ARTICLES::Choose(text);
    HWND owner = GetForegroundWindow();
    DWORD process = 0;
    if (owner)
        GetWindowThreadProcessId(owner, &process);
    if (process != GetCurrentProcessId())
        owner = nullptr;
    return AskYesNo(owner, caption.Buffer, text.Buffer);
}

void SetDestination(const STRING &path) { SETUP::InstallPath = SETUPCFG::StripTrailingBackslash(path); }

BOOL RecoverKilledRun(STRING &where)
{
    std::string folder;
    if (!INSTALLJOURNAL::Recover(SETUP::ConfigValue("IniKey"), folder))
        return FALSE;
    where = folder.c_str();
    return TRUE;
}

int PathTooLong()
{
    size_t longest = 0;
    for (const char *archive : {"setup.fil", "custom.fil"}) {
        UNZIPPER zip;
        if ((!OSYS::FileExists(archive) && !PAYLOAD::FindPart(archive)) || !zip.Open(archive, "", ""))
            continue;
        for (size_t i = 0; i < zip.Count(); i++) {
            std::wstring wide = Wide(zip.Name(i));
            longest = wide.size() > longest ? wide.size() : longest;
        }
    }
    for (const STRING &name : ListFields(SETUP::ConfigValue("CopyToDest")))
        longest = (size_t)name.StrLen > longest ? (size_t)name.StrLen : longest;
    size_t needed = SETUPCFG::LongestInstalledPath((size_t)SETUP::InstallPath.StrLen, longest);
    return needed > SETUPCFG::PATH_LIMIT ? (int)needed : 0;
}

const RESULT &CopyFiles(const ANSWERS &answers)
{
    Run = RESULT();
    Run.Files = "";
    Run.ExactFiles = "";
    Run.Reason = "";
    STRING inikey = SETUP::ConfigValue("IniKey");
    STRING earlier = REGISTRATION::Read(inikey.Buffer, REGISTRATION::VALUE::FILES);
    STRING earlierprotect = REGISTRATION::Read(inikey.Buffer, REGISTRATION::VALUE::PROTECT);
    SETUPHOOKS::CallNewSetupHook(6, 0, answers.Frame, answers.Bar, nullptr, atoi(SETUP::InstallChoice.Buffer));

    if (int needed = PathTooLong()) {
        Run.Outcome = EXTRACTFAILED;
        Run.Reason.Format("the destination folder is too long: the installation and its removal would need paths of %d characters, Windows allows %d",
                          needed, (int)SETUPCFG::PATH_LIMIT);
        return Run;
    }
    INSTALLJOURNAL journal;
    std::string error;
    if (!journal.Begin(SETUP::InstallPath, inikey, error)) {
        Run.Outcome = EXTRACTFAILED;
        Run.Reason = error.c_str();
        return Run;
    }
    if (!CopyProductFiles(answers, journal, Run.Files, Run.ExactFiles, Run.Bytes, Run.Reason)) {
        journal.Rollback();
        Run.Outcome = answers.Cancelled && answers.Cancelled(answers.Context) ? CANCELLED : EXTRACTFAILED;
        Run.Files = "";
        return Run;
    }
    Run.Reason = "";
    for (const STRING &f : ListFields(Run.Files)) {
        Run.Count++;
        Run.Bytes += FileSize((SETUP::InstallPath || "\\" || f).Buffer);
    }
    if (answers.Progress)
        answers.Progress(answers.Context, 100);
    LONG rc = REGISTRATION::Write(SETUP::Config, SETUP::InstallPath, Run.ExactFiles, Run.Bytes);
    if (rc != ERROR_SUCCESS) {
        // Files that no registration lists could never be removed: the run is undone.
        journal.Rollback();
        Run.Outcome = REGISTRYFAILED;
        Run.Reason = SystemErrorText((int)rc).c_str();
    } else {
        STRING protect = SETUP::ConfigValue("ProtectedFiles");
        DropEarlierFiles(journal, earlier, Run.Files, earlierprotect || "|" || protect);
        journal.Commit();
    }
    SETUPHOOKS::CallSetupHook(7, SETUP::InstallPath.Buffer);
    SETUPHOOKS::CallNewSetupHook(7, 0, answers.Frame, answers.Bar, nullptr, 0);
    return Run;
}

const RESULT &Result() { return Run; }

CAUSE Cause(const STRING &reason)
{
    // The file side's reasons end in the system's error code.
    static const struct {
        const char *Code;
        CAUSE Cause;
    } codes[] = {{"(112)", CAUSE_DISKFULL}, {"(39)", CAUSE_DISKFULL}, {"(32)", CAUSE_INUSE},
                 {"(33)", CAUSE_INUSE},     {"(5)", CAUSE_INUSE},     {"(1224)", CAUSE_INUSE}};
    for (const auto &c : codes)
        if (IEndsWith(reason, c.Code))
            return c.Cause;
    return CAUSE_ARCHIVE;
}

STRING ProgramsFolder(int folder)
{
    STRING path = GetWin32SystemPath(folder);
    path.NotNull();
    if (path.StrLen > 0 && path.Buffer[path.StrLen - 1] == '\\')
        path.Truncate(path.StrLen - 1);
    return path;
}

BOOL FolderUsable(const STRING &folder)
{
    if (folder.StrLen == 0 || !FILEPATH(folder.Buffer).IsDirectory())
        return FALSE;
    STRING probe = folder || "\\~setup.tmp";
    HANDLE h = CreateFileA(probe.Buffer, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    CloseHandle(h);
    return TRUE;
}

SHORTCUTCHOICE ShortcutChoice(BOOL startmenu, BOOL allusers, BOOL desktop)
{
    SHORTCUTCHOICE c;
    c.Opts = SETUP::ConfigValue("StartmenuOpts");
    c.StartMenu = startmenu;
    c.DesktopBox = desktop;
    c.StartFolder = ProgramsFolder(allusers ? 10 : 0) || "\\" || SETUP::ConfigValue("StartmenuName");
    c.DesktopFolder = ProgramsFolder(8);
    c.InstallPath = SETUP::InstallPath;
    c.IniKey = SETUP::ConfigValue("IniKey");
    if (SETUP::ConfigNumber("StartmenuUninstall", "0") != 0) {
        c.UninstallName = SETUP::Text(2998);
        c.UninstallName = ARTICLES::ReplaceName(c.UninstallName, "$PROGRAM", SETUP::ConfigValue("AppName").Buffer);
    }
    return c;
}

int MakeShortcuts(const SHORTCUTCHOICE &c)
{
    STRING inikey = SETUP::ConfigValue("IniKey");
    STRING earlierfolder = REGISTRATION::Read(inikey.Buffer, REGISTRATION::VALUE::STARTMENU);
    STRING earlierstart = REGISTRATION::Read(inikey.Buffer, REGISTRATION::VALUE::STARTMENUFILES);
    STRING earlierdesktop = REGISTRATION::Read(inikey.Buffer, REGISTRATION::VALUE::DESKTOPFILES);
    // Only a folder that was made is opened at the end.
    if (c.StartMenu) {
        SETUP::FinalFile = c.StartFolder;
        OSYS::MakeDirectories(c.StartFolder.Buffer);
    }
    HRESULT com = CoInitialize(nullptr);
    STRING startfiles(""), desktopfiles("");
    int made = 0;
    for (const SHORTCUTJOB &job : PlanShortcuts(c)) {
        if (WriteShortcut(job)) {
            AppendListItem(job.Desktop ? desktopfiles : startfiles, job.Name.Buffer);
            made++;
        }
    }
    if (SUCCEEDED(com))
        CoUninitialize();
    // A run that makes no shortcuts leaves the earlier ones and their lists alone; one
    // that makes some replaces them: the earlier links it did not make again go.
    if (!c.StartMenu && !c.DesktopBox)
        return made;
    BOOL samefolder = StrICmp(earlierfolder.Buffer, c.StartFolder.Buffer, 1) == 0;
    static const char *const startext[] = {".LNK", ".URL"};
    if (earlierfolder.StrLen > 0)
        DropEarlierLinks(earlierfolder, earlierstart, samefolder ? startfiles : STRING(""), startext, 2);
    if (!samefolder && earlierfolder.StrLen > 0)
        RemoveDirectoryA(earlierfolder.Buffer);
    static const char *const deskext[] = {".LNK"};
    DropEarlierLinks(ProgramsFolder(8), earlierdesktop, desktopfiles, deskext, 1);
    REGISTRATION::WriteShortcutLists(SETUP::Config, c.StartFolder, startfiles, desktopfiles);
    return made;
}

void Finish(int result)
{
    if (result != 0)
        SETUPHOOKS::CallSetupHook(1, SETUP::InstallPath.Buffer);
    SETUPHOOKS::CallNewSetupHook(1, result, nullptr, nullptr, nullptr, 0);

    for (const STRING &name : ListFields(SETUP::ConfigValue("DeleteAfterExtract")))
        DeleteFileA(FILEPATH(SETUP::InstallPath.Buffer, name.Buffer).Path.Buffer);
}

}  // namespace INSTALLRUN
