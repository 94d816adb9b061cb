#include "setup/unattended/unattended.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "corvid/base/arvex.h"
#include "corvid/base/fields.h"
#include "corvid/base/paths.h"
#include "corvid/frame/app.h"
#include "corvid/os/osysfile.h"
#include "setup/core/setupcfg.h"
#include "setup/core/startmenu.h"
#include "setup/core/unattended.h"
#include "setup/core/uninstallrules.h"
#include "setup/shared/elevation.h"
#include "setup/shared/hooks.h"
#include "setup/install/install.h"
#include "setup/install/installrun.h"
#include "setup/shared/setup.h"
#include "setup/registration/registration.h"
#include "setup/uninstall/uninstallremoval.h"

using namespace UNATTENDED;

namespace {

std::vector<std::string> Arguments()
{
    std::vector<std::string> args;
    for (int i = 0; i < App.ArgCount(); i++)
        args.push_back(App.Args[i].IsNull() ? std::string() : std::string(App.Args[i].Buffer));
    return args;
}

std::string TempFolder()
{
    char temp[MAX_PATH + 1] = "";
    DWORD n = GetTempPathA(sizeof(temp), temp);
    return n > 0 && n < sizeof(temp) ? std::string(temp) : std::string(".");
}

// The run's log: appended to, one line per step, each also in the diagnostic log.
class RUNLOG {
public:
    ~RUNLOG()
    {
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
    }
    bool Open(const std::string &name)
    {
        path = name;
        file = CreateFileA(name.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        return file != INVALID_HANDLE_VALUE;
    }
    void Line(const char *fmt, ...)
#ifdef __GNUC__
        __attribute__((format(printf, 2, 3)))
#endif
    {
        char text[2048];
        va_list ap;
        va_start(ap, fmt);
        vsnprintf(text, sizeof(text), fmt, ap);
        va_end(ap);
        LogPrintf("Unattended: %s\n", text);
        if (file == INVALID_HANDLE_VALUE)
            return;
        SYSTEMTIME t;
        GetLocalTime(&t);
        char line[2200];
        int n = snprintf(line, sizeof(line), "%04d-%02d-%02d %02d:%02d:%02d %s\r\n", t.wYear, t.wMonth, t.wDay,
                         t.wHour, t.wMinute, t.wSecond, text);
        DWORD written = 0;
        if (n > 0)
            WriteFile(file, line, (DWORD)(n < (int)sizeof(line) ? n : (int)sizeof(line) - 1), &written, nullptr);
    }
    int End(int code)
    {
        Line("exit code %d (%s)", code, ExitText(code));
        return code;
    }
    void Close()
    {
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        file = INVALID_HANDLE_VALUE;
    }
    std::string path;

private:
    HANDLE file = INVALID_HANDLE_VALUE;
};

RUNLOG Log;
OPTIONS Options;

// A machine-wide run without administrator rights: a second start with them does the
// work and writes its lines into the same log. Its exit code, or EXIT_NORIGHTS when the
// rights were not granted.
int HandOverElevated(const char *programpath, const char *what)
{
    Log.Line("%s for all users needs administrator rights: a second start asks for them", what);
    std::string path = Log.path;
    Log.Close();
    int rc = ELEVATION::Relaunch(programpath, "");
    Log.Open(path);
    if (rc < 0) {
        Log.Line("refused: administrator rights were not granted");
        return Log.End(EXIT_NORIGHTS);
    }
    Log.Line("the second start ended with exit code %d", rc);
    return rc;
}

BOOL RetryNever(void *, const STRING &failed, const STRING &reason)
{
    Log.Line("cannot extract %s: %s; not retried", failed.Buffer, reason.Buffer);
    return FALSE;
}

BOOL OverwriteAnswer(void *, const char *subject)
{
    Log.Line("%s exists: %s", subject, Options.Overwrite ? "overwritten" : "kept");
    return Options.Overwrite ? TRUE : FALSE;
}

bool FullPath(const std::string &p)
{
    return (p.size() >= 3 && isalpha((unsigned char)p[0]) && p[1] == ':' && p[2] == '\\') ||
           (p.size() >= 3 && p[0] == '\\' && p[1] == '\\');
}

bool SameFolder(const char *a, const char *b)
{
    STRING ca = UNINSTALLRULES::CanonicalFolder(a), cb = UNINSTALLRULES::CanonicalFolder(b);
    return !ca.IsNull() && !cb.IsNull() && StrICmp(ca.Buffer, cb.Buffer, 1) == 0;
}

bool OpenLog(const std::string &key)
{
    std::string name = Options.LogFile.empty() ? DefaultLogName(TempFolder(), key) : Options.LogFile;
    return Log.Open(name);
}

int Install(const char *programpath)
{
    bool cfgthere = OSYS::FileExists("setup.cfg");
    if (!OpenLog(""))
        return EXIT_NOLOG;
    Log.Line("setup 1.00: unattended installation");
    if (!Options.Error.empty()) {
        Log.Line("refused: %s", Options.Error.c_str());
        return Log.End(EXIT_BADOPTION);
    }
    if (!Options.Dir.empty() && !FullPath(Options.Dir)) {
        Log.Line("refused: /DIR needs a full path (drive or network), not %s", Options.Dir.c_str());
        return Log.End(EXIT_BADOPTION);
    }
    if (Options.Purge) {
        Log.Line("refused: /PURGE belongs to a removal (-remove)");
        return Log.End(EXIT_BADOPTION);
    }
    char cwd[MAX_PATH + 1] = "";
    GetCurrentDirectoryA(sizeof(cwd), cwd);
    SETUPCFG::CFGPROBLEM problem = SETUPCFG::CFG_FINE;
    if (!cfgthere || !INSTALL::LoadSetup(Options.Scope, &problem)) {
        if (problem != SETUPCFG::CFG_FINE)
            Log.Line("setup.cfg in %s cannot be used: %s", cwd, SETUPCFG::ConfigProblemText(problem));
        else
            Log.Line("setup.cfg %s in %s", cfgthere ? "cannot be read" : "not found", cwd);
        return Log.End(EXIT_NOCONFIG);
    }
    if (INSTALL::ScopeState != INSTALL::SCOPE_OK) {
        Log.Line("refused: %s", INSTALL::ScopeWhy.Buffer);
        return Log.End(INSTALL::ScopeState == INSTALL::SCOPE_NOTX64   ? EXIT_NOTX64
                       : INSTALL::ScopeState == INSTALL::SCOPE_REFUSED ? EXIT_BADOPTION
                                                                       : EXIT_NOCONFIG);
    }
    Log.Line("installing for %s%s", REGISTRATION::PerUser() ? "the current user" : "all users",
             REGISTRATION::Wide64() ? ", as a 64-bit product" : "");
    if (!REGISTRATION::PerUser() && ELEVATION::Needed())
        return HandOverElevated(programpath, "installing");
    STRING appname = SETUP::ConfigValue("AppName");
    STRING inikey = SETUP::ConfigValue("IniKey");
    if (inikey.Find("\\") || inikey.Find("\"")) {
        Log.Line("setup.cfg: IniKey \"%s\" cannot name an uninstall registration", inikey.Buffer);
        return Log.End(EXIT_NOCONFIG);
    }
    Log.Line("product %s from %s", SETUP::ProductTitle.Buffer, cwd);
    STRING rolledback;
    if (INSTALLRUN::RecoverKilledRun(rolledback))
        Log.Line("an earlier run into %s was interrupted; its changes were rolled back", rolledback.Buffer);
    STRING warning = SETUP::ConfigValue("WelcomeWarning");
    if (warning.StrLen > 0)
        Log.Line("notice of setup.cfg: %s", warning.Buffer);

    STRING installed = INSTALL::EarlierValue(REGISTRATION::VALUE::DISPLAYVERSION);
    installed.NotNull();
    BOOL earlier = REGISTRATION::Installed(inikey.Buffer);
    SETUPCFG::CHOICE choice = SETUPCFG::ChooseInstallation(earlier, installed.Buffer,
                                                           SETUP::ConfigValue("AppVersion").Buffer, "0");
    SETUP::InstallChoice = choice.Value;
    bool repair = StrICmp(choice.Value.Buffer, "1", 1) == 0;
    if (earlier)
        Log.Line("version %s is installed in %s", installed.Buffer, SETUP::InstallPath.Buffer);
    if (repair && !Options.Repair) {
        Log.Line("the same version is installed; nothing to do (/REPAIR installs it again)");
        return Log.End(EXIT_NOTHINGTODO);
    }
    if (INSTALL::IsDowngrade()) {
        if (!Options.AllowDowngrade) {
            Log.Line("version %s is installed, newer than %s; nothing done (/ALLOWDOWNGRADE installs the older version)",
                     installed.Buffer, SETUP::ConfigValue("AppVersion").Buffer);
            return Log.End(EXIT_DOWNGRADE);
        }
        Log.Line("version %s replaces the newer version %s (/ALLOWDOWNGRADE)", SETUP::ConfigValue("AppVersion").Buffer,
                 installed.Buffer);
        SETUP::InstallChoice = "2";
    }
    Log.Line("%s", repair ? "repair" : atoi(SETUP::InstallChoice.Buffer) == 2 ? "update" : "new installation");

    if (atoi(SETUP::InstallChoice.Buffer) > 0) {
        if (!Options.Dir.empty() && !SameFolder(Options.Dir.c_str(), SETUP::InstallPath.Buffer))
            Log.Line("/DIR ignored: an update or repair goes to the earlier folder");
    } else if (!Options.Dir.empty()) {
        SETUP::InstallPath = Options.Dir.c_str();
    }
    INSTALLRUN::SetDestination(SETUP::InstallPath);
    Log.Line("destination %s", SETUP::InstallPath.Buffer);
    if (int needed = INSTALLRUN::PathTooLong()) {
        Log.Line("refused: the destination folder is too long: the installation and its removal would need paths of "
                 "%d characters, Windows allows %d",
                 needed, (int)SETUPCFG::PATH_LIMIT);
        return Log.End(EXIT_BADOPTION);
    }

    if (SETUP::NewSetupHook == SETUP::NewSetupHookKIV) {
        SETUP::CarryOverAnswer = Options.CarryOver ? 1 : 0;
        SETUP::KivDestinationChosen(nullptr, SETUP::InstallPath.Buffer);
        Log.Line("settings of the earlier home folder: %s",
                 SETUP::KivCarriesOver() ? "carried over" : "left where they are");
    }

    INSTALLRUN::ANSWERS answers{RetryNever, nullptr, OverwriteAnswer, nullptr, nullptr, nullptr, nullptr};
    const INSTALLRUN::RESULT &result = INSTALLRUN::CopyFiles(answers);
    int code = EXIT_DONE;
    if (result.Outcome == INSTALLRUN::EXTRACTFAILED) {
        Log.Line("extraction failed: %s; the folder is put back as it was, nothing is registered",
                 result.Reason.Buffer);
        code = EXIT_EXTRACTFAILED;
    } else {
        Log.Line("%d files installed (%llu bytes)", result.Count, (unsigned long long)result.Bytes);
        if (result.Outcome == INSTALLRUN::REGISTRYFAILED) {
            Log.Line("the uninstall registration %s cannot be written: %s; the folder is put back as it was",
                     inikey.Buffer, result.Reason.Buffer);
            code = EXIT_REGISTRYFAILED;
        } else if (inikey.StrLen > 0) {
            Log.Line("registered as %s%s", REGISTRATION::KEYPATH, inikey.Buffer);
        } else {
            Log.Line("no IniKey: no uninstall registration");
        }
    }

    if (code == EXIT_DONE) {
        STRING opts = SETUP::ConfigValue("StartmenuOpts");
        int desktopmode = FindDesktopOffer(opts).IsNull() ? 0 : SETUP::ConfigNumber("DesktopIcon", "1");
        STARTMENU menu = Options.StartMenu;
        if (menu == STARTMENU_DEFAULT)
            menu = repair ? STARTMENU_NONE : STARTMENU_USER;
        bool common = menu == STARTMENU_ALL;
        if (common && REGISTRATION::PerUser()) {
            Log.Line("/STARTMENU:ALL: a product for the current user goes into the user's Start menu");
            common = false;
        } else if (common && !INSTALLRUN::FolderUsable(INSTALLRUN::ProgramsFolder(10))) {
            Log.Line("the all-users Start menu cannot be written; the user's is used");
            common = false;
        }
        bool desktop = Options.Desktop == UNSET ? desktopmode >= 2 && !repair : Options.Desktop == YES;
        if (desktop && desktopmode == 0) {
            Log.Line("/DESKTOP ignored: setup.cfg offers no desktop entry");
            desktop = false;
        }
        SHORTCUTCHOICE c = INSTALLRUN::ShortcutChoice(menu != STARTMENU_NONE, common, desktop);
        int made = INSTALLRUN::MakeShortcuts(c);
        Log.Line("Start menu: %s; desktop entry: %s; %d shortcuts made",
                 menu == STARTMENU_NONE ? "none" : c.StartFolder.Buffer, desktop ? "yes" : "no", made);
    }
    INSTALLRUN::Finish(code == EXIT_DONE ? 1 : 0);
    if (code == EXIT_DONE)
        Log.Line("%s installed", appname.Buffer);
    return Log.End(code);
}

// The running program and its libraries cannot be deleted from the folder it removes,
// but they can be moved: into a private folder below temp, deleted at the next restart.
STRING MoveOwnFilesAside(const char *programpath, const STRING &installdir)
{
    STRING dir = OSYS::DirectoryOf(programpath);
    if (!SameFolder(dir.Buffer, installdir.Buffer))
        return STRING();
    STRING aside;
    for (int attempt = 0; attempt < 8 && aside.IsNull(); attempt++) {
        STRING name;
        name.Format("%sArvexRemoved-%08lx%04x", TempFolder().c_str(), (unsigned long)GetCurrentProcessId(),
                    (unsigned)((GetTickCount() + attempt * 7919) & 0xFFFF));
        if (CreateDirectoryA(name.Buffer, nullptr))
            aside = name;
    }
    if (aside.IsNull()) {
        Log.Line("no private folder in %s; setup.exe stays in the installation folder", TempFolder().c_str());
        return aside;
    }
    DYNARRAY own;
    OSYS::ListFiles(dir.Buffer, "setup*.dll", &own, FALSE);
    own.Add(STRING(programpath));
    for (int i = 0; i < own.Count(); i++) {
        const char *f = own.Get(i)->Buffer;
        STRING target = aside || "\\" || FILEPATH(f).Name();
        if (!MoveFileA(f, target.Buffer))
            Log.Line("%s is in use and cannot be moved aside", f);
    }
    return aside;
}

// What was moved aside goes at the next restart; 1 when that could be arranged.
int ScheduleAside(const STRING &aside)
{
    if (aside.IsNull())
        return 1;
    DYNARRAY files;
    OSYS::ListFiles(aside.Buffer, "*.*", &files, FALSE);
    int ok = 1;
    for (int i = 0; i < files.Count(); i++)
        if (!DeleteFileA(files.Get(i)->Buffer) && !MoveFileExA(files.Get(i)->Buffer, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
            ok = 0;
    if (!RemoveDirectoryA(aside.Buffer) && !MoveFileExA(aside.Buffer, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
        ok = 0;
    Log.Line("setup.exe and its libraries, in use, were moved to %s; %s", aside.Buffer,
             ok ? "they go at the next restart" : "they cannot be scheduled for removal");
    return ok;
}

// When nothing could be moved aside (temp on another drive): what is still in use in
// the installation folder is deleted at the next restart. TRUE when there was some.
bool ScheduleLeftInUse(const char *programpath, const STRING &installdir)
{
    if (!SameFolder(OSYS::DirectoryOf(programpath).Buffer, installdir.Buffer) || !OSYS::FileExists(programpath))
        return false;
    DYNARRAY own;
    OSYS::ListFiles(installdir.Buffer, "setup*.dll", &own, FALSE);
    own.Add(STRING(programpath));
    for (int i = 0; i < own.Count(); i++) {
        const char *f = own.Get(i)->Buffer;
        if (!DeleteFileA(f) && MoveFileExA(f, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
            Log.Line("%s is in use; it goes at the next restart", f);
    }
    MoveFileExA(installdir.Buffer, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    return true;
}

int Remove(const char *programpath)
{
    STRING key = App.GetArgValue("REMOVE", 0);
    key.NotNull();
    REGISTRATION::Locate(key.Buffer, Options.Scope == 1);
    if (!OpenLog(key.Buffer))
        return EXIT_NOLOG;
    if (Options.Error.empty() && REGISTRATION::IsProductKey(key.Buffer) && !REGISTRATION::PerUser() &&
        ELEVATION::Needed())
        return HandOverElevated(programpath, "removing");
    Log.Line("setup 1.00: unattended removal of %s", key.Buffer);
    if (!Options.Error.empty()) {
        Log.Line("refused: %s", Options.Error.c_str());
        return Log.End(EXIT_BADOPTION);
    }
    const char *installonly = !Options.Dir.empty()                          ? "/DIR"
                              : Options.StartMenu != STARTMENU_DEFAULT ? "/STARTMENU"
                              : Options.Desktop != UNSET                ? "/DESKTOP"
                              : Options.Repair                          ? "/REPAIR"
                                                                        : nullptr;
    if (installonly) {
        Log.Line("refused: %s belongs to an installation", installonly);
        return Log.End(EXIT_BADOPTION);
    }
    // A key names one registration below the uninstall list, nothing above or beside it.
    if (key.StrLen == 0 || key.Find("\\") || key.Find("\"")) {
        Log.Line("refused: \"%s\" names no uninstall registration", key.Buffer);
        return Log.End(EXIT_NOTINSTALLED);
    }
    STRING dir = REGISTRATION::Read(key.Buffer, REGISTRATION::VALUE::PATH);
    if (!dir.StrLen) {
        Log.Line("Files missing or this software has already been uninstalled! (no %s%s)", REGISTRATION::KEYPATH,
                 key.Buffer);
        return Log.End(EXIT_NOTINSTALLED);
    }
    STRING product = REGISTRATION::Read(key.Buffer, REGISTRATION::VALUE::APPNAME);
    STRING listed = REGISTRATION::Read(key.Buffer, REGISTRATION::VALUE::FILES);
    Log.Line("removing %s from %s%s", product.StrLen ? product.Buffer : key.Buffer, dir.Buffer,
             Options.Purge ? ", with its folder, data and settings" : "");

    // The folder to remove must not be our current one.
    SetCurrentDirectoryA(TempFolder().c_str());
    STRING aside = MoveOwnFilesAside(programpath, dir);
    SETUPHOOKS::CallNewSetupHook(2, 0, nullptr, nullptr, nullptr, (intptr_t)key.Buffer);
    UNINSTALLREMOVAL::JOB job;
    job.ProductKey = key;
    job.InstallDir = dir;
    job.RemoveAll = Options.Purge;
    UNINSTALLREMOVAL::RESULT result{};
    UNINSTALLREMOVAL::Remove(job, result, nullptr, nullptr);
    SETUPHOOKS::CallNewSetupHook(3, 0, nullptr, nullptr, nullptr, 0);

    int left = 0;
    for (const STRING &f : ListFields(listed)) {
        STRING path = dir || "\\" || f;
        if (OSYS::FileExists(path.Buffer)) {
            Log.Line("kept %s", f.Buffer);
            left++;
        }
    }
    Log.Line("%d of %d registered files removed; registration removed", (int)ListFields(listed).size() - left,
             (int)ListFields(listed).size());
    ScheduleAside(aside);
    int code = EXIT_DONE;
    if (result.InstallTreeRefused || result.DataTreeRefused) {
        STRING folders = result.RefusedFolders;
        folders.NotNull();
        folders.Strip('R', "\n");
        folders.Replace("\n", ", ", 1);
        Log.Line("kept, as it must never be deleted as a whole: %s", folders.Buffer);
        code = EXIT_FOLDERSKEPT;
    } else if (ScheduleLeftInUse(programpath, dir)) {
        code = EXIT_RESTART;
    }
    return Log.End(code);
}

}  // namespace

bool UnattendedRequested()
{
    return QuietRequested(Arguments());
}

int UnattendedLanguageCheck(const char *programpath)
{
    STRING base = PATHS::JoinPath(APPFRAME::ApplyBuildDirRule(PATHS::DirectoryPart(programpath, TRUE)), "setup");
    const char *candidates[] = {APPFRAME::LanguageLibraryFile(App.Language), "english.dll"};
    for (const char *c : candidates)
        if (OSYS::FileExists((base || c).Buffer))
            return -1;
    Options = Parse(Arguments());
    if (!OpenLog(""))
        return EXIT_NOLOG;
    Log.Line("DLL not found: %s", (base || "english.dll").Buffer);
    return Log.End(EXIT_NOLANGUAGE);
}

int UnattendedRefusal(const char *reason, int code)
{
    Options = Parse(Arguments());
    if (!OpenLog(""))
        return EXIT_NOLOG;
    Log.Line("refused: %s", reason);
    return Log.End(code);
}

int UnattendedMain(const char *programpath)
{
    // No report box may wait for an answer nobody gives.
    SetQuietAssertions(1);
    Options = Parse(Arguments());
    if (App.TestArgValue("ORDER", 0)) {
        if (!OpenLog(""))
            return EXIT_NOLOG;
        Log.Line("refused: the order form has no unattended mode");
        return Log.End(EXIT_BADOPTION);
    }
    if (App.TestArgValue("REMOVE", 0))
        return Remove(programpath);
    return Install(programpath);
}
