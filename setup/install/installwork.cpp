#include "setup/install/installwork.h"

#include <objbase.h>

#include <cstring>
#include <string>

#include "corvid/base/arvex.h"
#include "corvid/base/codepage.h"
#include "corvid/base/fields.h"
#include "corvid/os/osys.h"
#include "corvid/os/osysfile.h"
#include "corvid/ui/winmisc.h"
#include "setup/core/installinfo.h"
#include "setup/shared/setup.h"
#include "setup/install/shelllinks.h"
#include "setup/registration/uninstallreg.h"

namespace {

// Extracts one archive; FALSE when Retry gave up on a file. An archive that cannot be
// read is a file that could not be extracted, not an empty product.
BOOL ExtractArchive(const INSTALLWORK::COPYCALLS &calls, const char *archive, BOOL showprogress, STRING &files,
                    uint64_t &bytes)
{
    UNZIPPER zip;
    zip.SetAsk(calls.Ask, calls.Context);
    while (!zip.Open(archive, SETUP::ConfigValue("ProtectedFiles").Buffer, SETUP::ConfigValue("AskOverwrite").Buffer)) {
        LogPrintf("CopyWorker: %s: cannot be read\n", archive);
        if (!calls.Retry(calls.Context, STRING(archive)))
            return FALSE;
    }
    uint64_t total = zip.Total();
    ARVEX_ASSERT(total>0, NULL);
    uint64_t done = 0;
    STRING name;
    uint64_t size = zip.First(name);
    while (!name.IsNull() && name.StrLen > 0) {
        // The reader's names are UTF-8; the questions and the log use the ANSI code page.
        STRING shown = AnsiFromUtf8(name.Buffer).c_str();
        while (!zip.Extract(name.Buffer, SETUP::InstallPath.Buffer)) {
            LogPrintf("CopyWorker: %s: %s\n", shown.Buffer, zip.LastError());
            if (!calls.Retry(calls.Context, shown)) {
                zip.Close();
                return FALSE;
            }
        }
        done += size;
        bytes += size;
        if (showprogress && calls.Progress)
            calls.Progress(calls.Context, UnzipPercent(done, total));
        AppendListItem(files, shown.Buffer);
        size = zip.Next(name);
    }
    zip.Close();
    return TRUE;
}

uint64_t FileSize(const char *file)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(file, GetFileExInfoStandard, &data))
        return 0;
    return ((uint64_t)data.nFileSizeHigh << 32) | data.nFileSizeLow;
}

}  // namespace

namespace INSTALLWORK {

// Owned by this process's active window when it has one: the question comes on the copy
// page's worker thread, whose own active window is none.
BOOL AskOverwrite(void *, const char *subject)
{
    STRING caption = SETUP::Text(2993);
    STRING format = SETUP::Text(2992);
    std::string shown = NarrowText(WideText(subject, strlen(subject), CODEPAGE_UTF8), CODEPAGE_ANSI);
    STRING text;
    text.Format(NullGuard(format.Buffer, "AskOverwrite"), shown.c_str());
    HWND owner = GetForegroundWindow();
    DWORD process = 0;
    if (owner)
        GetWindowThreadProcessId(owner, &process);
    if (process != GetCurrentProcessId())
        owner = nullptr;
    return AskYesNo(owner, caption.Buffer, text.Buffer);
}

BOOL CopyProductFiles(const COPYCALLS &calls, STRING &files, uint64_t &bytes)
{
    SETUP::ConfigValue("AskOverwrite", "");
    SETUP::ConfigValue("ProtectedFiles", "");
    BOOL complete = ExtractArchive(calls, "setup.fil", TRUE, files, bytes);
    if (complete && OSYS::FileExists("custom.fil"))
        complete = ExtractArchive(calls, "custom.fil", FALSE, files, bytes);
    if (!complete)
        return FALSE;
    for (const STRING &name : ListFields(SETUP::ConfigValue("CopyToDest"))) {
        STRING target = SETUP::InstallPath || "\\" || name;
        if (CopyFileA(name.Buffer, target.Buffer, FALSE))
            bytes += FileSize(target.Buffer);
        AppendListItem(files, name.Buffer);
    }
    return TRUE;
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
        c.UninstallName.Replace("$PROGRAM", SETUP::ConfigValue("AppName").Buffer, 1);
    }
    return c;
}

int MakeShortcuts(const SHORTCUTCHOICE &c)
{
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
    WriteShortcutLists(SETUP::Config, c.StartFolder, startfiles, desktopfiles);
    return made;
}

void DeleteAfterExtract()
{
    STRING remove = SETUP::ConfigValue("DeleteAfterExtract");
    for (const STRING &name : ListFields(remove))
        DeleteFileA(FILEPATH(SETUP::InstallPath.Buffer, name.Buffer).Path.Buffer);
}

}  // namespace INSTALLWORK
