// The unattended mode's command line and exit codes: setup installs or removes without
// any window when "/QUIET" (or "/S") is given, every question answered by an option or
// its default. Only options that begin with "/" are read here; the frame's own options
// ("-remove", "/LANG:", "/LOGIT", ...) are known and left to their readers.
#pragma once

#include <string>
#include <vector>

namespace UNATTENDED {

// The process exit codes of the unattended mode (the interactive mode always ends with 0).
enum EXITCODE {
    EXIT_DONE = 0,            // installed, or removed
    EXIT_BADOPTION = 1,       // an option was unknown or its value refused; nothing done
    EXIT_NOCONFIG = 2,        // setup.cfg missing, unreadable or unusable
    EXIT_NOTHINGTODO = 3,     // the same version is installed and no repair was asked for
    EXIT_EXTRACTFAILED = 4,   // an archive or a file of it could not be extracted
    EXIT_REGISTRYFAILED = 5,  // the uninstall registration could not be written
    EXIT_NOTINSTALLED = 6,    // removal: the key names no installation
    EXIT_FOLDERSKEPT = 7,     // removal done, but remove-all kept a folder it must not delete
    EXIT_NOLOG = 8,           // the log file could not be opened; nothing done
    EXIT_NOLANGUAGE = 9,      // no language library beside setup; nothing done
    EXIT_DOWNGRADE = 10,      // a newer version is installed and /ALLOWDOWNGRADE was not given
    EXIT_NOTX64 = 13,         // a 64-bit product and 32-bit Windows; nothing done
    EXIT_NORIGHTS = 14,       // administrator rights needed and not granted; nothing done
    EXIT_DAMAGED = 15,        // single file: its payload does not match its checksum; nothing done
    EXIT_UNPACKFAILED = 16,   // single file: its files could not be placed below TEMP; nothing done
    EXIT_RESTART = 3010,      // removal done; files in use go at the next restart
};

// A short description of a code, for the log's last line.
const char *ExitText(int code);

enum STARTMENU { STARTMENU_DEFAULT, STARTMENU_USER, STARTMENU_ALL, STARTMENU_NONE };
// An option that is not given: the default of the page or question it replaces.
enum TRISTATE { UNSET = -1, NO = 0, YES = 1 };

struct OPTIONS {
    bool Quiet = false;
    std::string Dir;          // "/DIR:"; empty: the wizard's initial destination
    STARTMENU StartMenu = STARTMENU_DEFAULT;
    TRISTATE Desktop = UNSET;
    bool Overwrite = false;   // answer to the overwrite questions; default keep
    bool CarryOver = false;   // answer to the settings carry-over question; default no
    bool Repair = false;      // same version installed: install again instead of exit 3
    bool Purge = false;       // removal: remove-all
    int Scope = -1;           // "/SCOPE:": -1 not given, 0 MACHINE, 1 USER (for whom it installs
                              // or, in a removal, where the registration lies)
    bool AllowDowngrade = false;  // an older version may replace a newer one
    std::string LogFile;      // "/LOGFILE:"; empty: the default place
    std::string Error;        // why parsing failed; empty when it did not
};

// Reads args (entry 0 is the program path and is skipped). Options are "/NAME",
// "/NAME:value" or "/NAME=value", names in any case. An option that is neither ours nor
// the frame's, a value that is not allowed, or a value given twice sets Error.
OPTIONS Parse(const std::vector<std::string> &args);

// TRUE when args hold "/QUIET" or "/S" (checked before anything else is read).
bool QuietRequested(const std::vector<std::string> &args);

// The log's default path: dir (the temporary folder), "\", "setup-" and the key or
// "install", ".log".
std::string DefaultLogName(const std::string &dir, const std::string &key);

// The uninstall command for unattended removal: the registered command and " /QUIET".
std::string QuietCommand(const std::string &uninstallstring);

}  // namespace UNATTENDED
