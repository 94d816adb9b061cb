#include "setup/core/unattended.h"

#include <cctype>
#include <cstring>

namespace UNATTENDED {

namespace {

std::string Upper(std::string s)
{
    for (char &c : s)
        c = (char)toupper((unsigned char)c);
    return s;
}

// Options of the frame, the order form and the uninstaller's relaunch: whole names and
// name prefixes, as their readers test them.
bool FrameOption(const std::string &name)
{
    static const char *const whole[] = {"AUTODIR", "FINAL", "LOGIT", "LOGITKEEP", "LOGITHARD", "LOGDEBUG",
                                        "LOGDBG", "LOGITCLOSE", "NOASSERT"};
    static const char *const prefixes[] = {"ORDER", "REMOVE", "PARENT", "FEEDBACKMAIL", "LANG", "STARTDELAY"};
    for (const char *w : whole)
        if (name == w)
            return true;
    for (const char *p : prefixes)
        if (name.compare(0, strlen(p), p) == 0)
            return true;
    return name.compare(0, 4, "LOG:") == 0 || name.compare(0, 6, "LOGIT:") == 0 ||
           name.compare(0, 10, "LOGITKEEP:") == 0 || name.compare(0, 10, "LOGITHARD:") == 0;
}

bool YesNo(const std::string &value, bool &out)
{
    std::string v = Upper(value);
    if (v == "YES" || v == "1") {
        out = true;
        return true;
    }
    if (v == "NO" || v == "0") {
        out = false;
        return true;
    }
    return false;
}

}  // namespace

const char *ExitText(int code)
{
    switch (code) {
    case EXIT_DONE: return "done";
    case EXIT_BADOPTION: return "bad option";
    case EXIT_NOCONFIG: return "setup.cfg missing or unusable";
    case EXIT_NOTHINGTODO: return "nothing to do";
    case EXIT_EXTRACTFAILED: return "extraction failed";
    case EXIT_REGISTRYFAILED: return "registration failed";
    case EXIT_NOTINSTALLED: return "not installed";
    case EXIT_FOLDERSKEPT: return "removed, folders kept";
    case EXIT_NOLOG: return "log file cannot be written";
    case EXIT_NOLANGUAGE: return "language library missing";
    case EXIT_NOTX64: return "64-bit product on 32-bit Windows";
    case EXIT_NORIGHTS: return "administrator rights not granted";
    case EXIT_DAMAGED: return "installer damaged";
    case EXIT_UNPACKFAILED: return "installer cannot unpack";
    case EXIT_RESTART: return "removed, restart needed";
    case EXIT_DOWNGRADE: return "a newer version is installed";
    default: return "unknown";
    }
}

bool QuietRequested(const std::vector<std::string> &args)
{
    for (size_t i = 1; i < args.size(); i++) {
        std::string a = Upper(args[i]);
        if (a == "/QUIET" || a == "/S")
            return true;
    }
    return false;
}

OPTIONS Parse(const std::vector<std::string> &args)
{
    OPTIONS o;
    std::vector<std::string> seen;
    // The first refusal is kept; the rest is still read, so that /LOGFILE is known.
    auto refuse = [&o](const std::string &why) {
        if (o.Error.empty())
            o.Error = why;
    };
    for (size_t i = 1; i < args.size(); i++) {
        const std::string &arg = args[i];
        if (arg.empty() || arg[0] != '/')
            continue;
        if (FrameOption(Upper(arg.substr(1))))
            continue;
        size_t sep = arg.find_first_of(":=", 1);
        std::string name = Upper(arg.substr(1, sep == std::string::npos ? std::string::npos : sep - 1));
        bool hasvalue = sep != std::string::npos;
        std::string value = hasvalue ? arg.substr(sep + 1) : std::string();
        std::string key = name == "S" ? "QUIET" : name;
        bool twice = false;
        for (const std::string &s : seen)
            twice = twice || s == key;
        if (twice) {
            refuse("option /" + name + " given twice");
            continue;
        }
        seen.push_back(key);

        bool flag = true;
        if (key == "QUIET" || key == "REPAIR" || key == "PURGE" || key == "ALLOWDOWNGRADE") {
            if (hasvalue)
                refuse("option /" + name + " takes no value");
            else
                (key == "QUIET" ? o.Quiet : key == "REPAIR" ? o.Repair : key == "PURGE" ? o.Purge : o.AllowDowngrade) = true;
        } else if (key == "DIR" || key == "LOGFILE") {
            if (value.empty())
                refuse("option /" + name + " needs a path");
            else
                (key == "DIR" ? o.Dir : o.LogFile) = value;
        } else if (key == "STARTMENU") {
            std::string v = Upper(value);
            if (v == "USER")
                o.StartMenu = STARTMENU_USER;
            else if (v == "ALL")
                o.StartMenu = STARTMENU_ALL;
            else if (v == "NONE")
                o.StartMenu = STARTMENU_NONE;
            else
                refuse("option /STARTMENU needs USER, ALL or NONE");
        } else if (key == "SCOPE") {
            std::string v = Upper(value);
            if (v == "MACHINE")
                o.Scope = 0;
            else if (v == "USER")
                o.Scope = 1;
            else
                refuse("option /SCOPE needs USER or MACHINE");
        } else if (key == "DESKTOP") {
            if (!YesNo(value, flag))
                refuse("option /DESKTOP needs YES or NO");
            else
                o.Desktop = flag ? YES : NO;
        } else if (key == "OVERWRITE") {
            if (!YesNo(value, o.Overwrite))
                refuse("option /OVERWRITE needs YES or NO");
        } else if (key == "CARRYOVER") {
            if (!YesNo(value, o.CarryOver))
                refuse("option /CARRYOVER needs YES or NO");
        } else {
            refuse("unknown option " + arg);
        }
    }
    return o;
}

std::string DefaultLogName(const std::string &dir, const std::string &key)
{
    std::string name = dir;
    if (!name.empty() && name.back() != '\\' && name.back() != '/')
        name += '\\';
    std::string base = key.empty() ? std::string("install") : key;
    for (char &c : base)
        if (strchr("\\/:*?\"<>|", c) || (unsigned char)c < 32)
            c = '_';
    return name + "setup-" + base + ".log";
}

std::string QuietCommand(const std::string &uninstallstring)
{
    return uninstallstring + " /QUIET";
}

}  // namespace UNATTENDED
