// The Start-menu and desktop entries of "StartmenuOpts" and the plan of the shortcut
// files they become; no Windows calls, so the rules build and are tested natively.
#pragma once

#include <vector>

#include "corvid/base/strings.h"

// One entry "name;target;arguments;icon:index".
struct STARTMENUENTRY {
    STRING Name;
    STRING Target;     // as written, with any leading "*" or "#"
    STRING Arguments;
    STRING IconFile;   // empty when the entry has no icon field
    int IconIndex;
    BOOL HasIcon;

    STARTMENUENTRY();
    // FALSE for an entry without a name (it is skipped).
    BOOL Parse(const STRING &text);
    BOOL IsWebAddress() const;
    BOOL OfferedForDesktop() const { return Target.StrLen > 0 && Target.Buffer[0] == '*'; }
    BOOL OnDesktop() const { return Target.StrLen > 0 && Target.Buffer[0] == '#'; }
    // The target without its leading "*" and "#" marks.
    STRING PlainTarget() const;
};

// "http://" or "https://" at the start, in any case.
BOOL IsWebAddress(const char *target);

// The first entry of the list whose target begins with "*", or a NULL string.
STRING FindDesktopOffer(const STRING &opts);
// "name;#target;arguments" of an offered entry: the same link, on the desktop.
STRING DesktopEntryOf(const STRING &entry);
// "name;setup.exe;-remove KEY;setup.exe:1".
STRING UninstallEntryOf(const char *name, const char *inikey);

// Appends "|" (unless the list is empty) and the item.
void AppendListItem(STRING &list, const char *item);

#define SHORTCUT_LINK 0
#define SHORTCUT_URL 1

// One shortcut file to write, and the list ("Start menu" or desktop) that names it.
struct SHORTCUTJOB {
    int Kind;
    BOOL Desktop;
    STRING Name;
    STRING File;        // folder "\" name ".LNK" or ".URL"
    STRING Target;      // full path of the link's target, or the web address
    STRING Arguments;
    STRING WorkDir;
    STRING IconFile;    // full path; empty without an icon
    int IconIndex;
};

struct SHORTCUTCHOICE {
    STRING Opts;           // "StartmenuOpts"
    BOOL StartMenu;        // Start-menu entries wanted
    BOOL DesktopBox;       // the desktop box is checked
    STRING UninstallName;  // name of the uninstall entry; empty: none
    STRING IniKey;
    STRING StartFolder;    // without a trailing "\"
    STRING DesktopFolder;  // without a trailing "\"
    STRING InstallPath;
};

// The files to write, in the order of the entries.
std::vector<SHORTCUTJOB> PlanShortcuts(const SHORTCUTCHOICE &choice);
