#include "setup/install/installwork.h"

#include <objbase.h>

#include "corvid/base/arvex.h"
#include "corvid/os/osys.h"
#include "corvid/os/osysfile.h"
#include "setup/core/installinfo.h"
#include "setup/shared/setup.h"
#include "setup/install/shelllinks.h"
#include "setup/registration/registration.h"

namespace {

// The reader's names are UTF-8; the registry and the questions use the ANSI code page.
STRING Ansi(const STRING &utf8)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.Buffer, -1, nullptr, 0);
    if (n <= 0)
        return utf8;
    WCHAR *wide = new WCHAR[n];
    MultiByteToWideChar(CP_UTF8, 0, utf8.Buffer, -1, wide, n);
    int m = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    STRING result(utf8);
    if (m > 0) {
        char *narrow = new char[m];
        WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, m, nullptr, nullptr);
        result = narrow;
        delete[] narrow;
    }
    delete[] wide;
    return result;
}

// Extracts one archive; FALSE when Retry gave up on a file. An archive that cannot be
// read is a file that could not be extracted, not an empty product.
BOOL ExtractArchive(const INSTALLWORK::COPYCALLS &calls, const char *archive, BOOL showprogress, STRING &files,
                    uint64_t &bytes)
{
    UNZIPPER zip;
    if (calls.Ask)
        zip.SetAsk(calls.Ask, calls.Context);
    while (!zip.Open(archive, SETUP::ConfigValue("ProtectedFiles").Buffer, SETUP::ConfigValue("AskOverwrite").Buffer)) {
        LogPrintf("CopyWorker: %s: cannot be read\n", archive);
        if (!calls.Retry(calls.Context, STRING(archive)))
            return FALSE;
    }
    uint64_t total = zip.Total();
    ARVEX_ASSERT(total>0, NULL);
    uint64_t done = 0;
    // The entries on every core; the questions, the progress and the list stay here,
    // in the archive's order.
    UNZIPRUN run;
    run.Done = [&](size_t i, int) {
        done += zip.Size(i);
        bytes += zip.Size(i);
        if (showprogress && calls.Progress)
            calls.Progress(calls.Context, UnzipPercent(done, total));
        AppendListItem(files, Ansi(STRING(zip.Name(i))).Buffer);
        return true;
    };
    run.Retry = [&](size_t i) {
        STRING shown = Ansi(STRING(zip.Name(i)));
        LogPrintf("CopyWorker: %s: %s\n", shown.Buffer, zip.LastError());
        return calls.Retry(calls.Context, shown) != FALSE;
    };
    BOOL complete = zip.ExtractAll(SETUP::InstallPath.Buffer, run) ? TRUE : FALSE;
    zip.Close();
    return complete;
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
    REGISTRATION::WriteShortcutLists(SETUP::Config, c.StartFolder, startfiles, desktopfiles);
    return made;
}

void DeleteAfterExtract()
{
    STRING remove = SETUP::ConfigValue("DeleteAfterExtract");
    for (int i = 0;; i++) {
        STRING name = remove.Token(i, "|");
        if (name.IsNull())
            break;
        if (name.StrLen > 0)
            DeleteFileA(FILEPATH(SETUP::InstallPath.Buffer, name.Buffer).Path.Buffer);
    }
}

}  // namespace INSTALLWORK
