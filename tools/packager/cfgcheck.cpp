#include "cfgcheck.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

const char *const REQUIRED_COPIES[] = {"setup.exe", "setupenglish.dll", "setupgerman.dll", "setupfrench.dll",
                                       "setuphungarian.dll"};
const char *const LICENCES[] = {"LICENSE.TXT", "LIZENZ.TXT", "LICENSEFR.TXT"};
// The destination page takes at most this many characters; the usual program files folder.
const size_t DESTINATION_ROOM = 64;
const char PROGRAM_FILES[] = "C:\\Program Files\\";
// The uninstall entry's publisher when setup.cfg names none; its address goes with it.
const char DEFAULT_PUBLISHER[] = "Arvex";

class CHECK {
public:
    CHECK(const CFGFACTS &f) : facts(f)
    {
        for (const std::string &n : facts.ArchiveNames)
            archive.insert(FoldName(n));
    }

    void Run(const STRING &bytes);
    CFGTEXT text;

private:
    void Say(int line, bool error, const std::string &s) { text.Say(line, error, s); }
    void CheckFiles();
    void CheckShortcuts();
    void CheckDestination();
    void CheckLicence();
    void CheckPublisher();
    void CheckRegistration();
    bool InArchive(const std::string &name) const { return archive.count(FoldName(name)) > 0; }
    bool InDestination(const std::string &name) const { return InArchive(name) || copied.count(FoldName(name)) > 0; }
    bool InSetup(const std::string &name) const { return facts.SetupHas && facts.SetupHas(FoldName(name)); }
    std::vector<const CFGLINE *> Lines(const char *base) const
    {
        std::vector<const CFGLINE *> found;
        for (const CFGLINE *l : text.Of(base))
            if (!l->Broken)
                found.push_back(l);
        return found;
    }

    const CFGFACTS &facts;
    std::set<std::string> archive, copied;
};

void CHECK::CheckFiles()
{
    for (const CFGLINE *l : Lines("CopyToDest"))
        for (const std::string &f : Fields(l->Value, "|")) {
            if (InSetup(f))
                copied.insert(FoldName(f));
            else
                Say(l->Number, true, "CopyToDest: " + Quote(f) + " is not in the setup folder");
        }
    for (const CFGLINE *l : Lines("UninstallIcon")) {
        std::string icon = l->Value;
        size_t comma = icon.rfind(',');
        if (comma != std::string::npos && IsNumber(icon.substr(comma + 1)))
            icon.resize(comma);
        if (!icon.empty() && !InDestination(icon))
            Say(l->Number, true, "UninstallIcon: " + Quote(icon) + " is neither in the archives nor in CopyToDest");
    }
    for (const char *key : {"ProtectedFiles", "AskOverwrite"})
        for (const CFGLINE *l : Lines(key))
            for (const std::string &f : Fields(l->Value, "|")) {
                std::string name = Field(f, 0, ";");
                if (!name.empty() && !InArchive(name))
                    Say(l->Number, false, std::string(key) + ": " + Quote(name) +
                                              " is in neither archive, so the rule has no effect");
            }
    for (const CFGLINE *l : Lines("Advertise"))
        if (!l->Value.empty() && !InSetup(l->Value))
            Say(l->Number, false, "Advertise: " + Quote(l->Value) + " is not in the setup folder; the advertising page is skipped");
}

void CHECK::CheckShortcuts()
{
    const CFGLINE *desktop = nullptr;
    std::string desktopname;
    for (const CFGLINE *l : Lines("StartmenuOpts"))
        for (const std::string &entry : Fields(l->Value, "|")) {
            std::string name = Field(entry, 0, ";");
            std::string target = Field(entry, 1, ";");
            std::string icon = Field(Field(entry, 3, ";"), 0, ":");
            std::string label = name.empty() ? Quote(entry) : Quote(name);
            if (name.empty())
                Say(l->Number, false, "StartmenuOpts: entry " + Quote(entry) + " has no name; the installer skips it");
            if (target.compare(0, 1, "*") == 0) {
                if (desktop)
                    Say(l->Number, true, "StartmenuOpts: " + label + " is a second desktop entry (\"*\"); only the first, " +
                                             desktopname + ", is offered for the desktop");
                else
                    desktop = l, desktopname = label;
            }
            if (IsWebAddress(target))
                continue;
            size_t plain = target.find_first_not_of("*#");
            target = plain == std::string::npos ? std::string() : target.substr(plain);
            if (target.empty())
                Say(l->Number, true, "StartmenuOpts: entry " + label + " has no target");
            else if (!InDestination(target))
                Say(l->Number, true, "StartmenuOpts: target " + Quote(target) + " of " + label +
                                         " is neither in the archives nor in CopyToDest");
            if (!icon.empty() && !InDestination(icon))
                Say(l->Number, true, "StartmenuOpts: icon " + Quote(icon) + " of " + label +
                                         " is neither in the archives nor in CopyToDest");
        }
    for (const CFGLINE *l : Lines("DesktopIcon"))
        if (!desktop && atoi(l->Value.c_str()) != 0)
            Say(l->Number, false, "DesktopIcon: no StartmenuOpts entry has a \"*\" before its target, so no desktop entry is offered");
}

bool IsAbsolute(const std::string &path)
{
    bool drive = path.size() >= 2 && path[1] == ':' && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z');
    return drive || path.compare(0, 1, "\\") == 0 || path.compare(0, 1, "/") == 0;
}

void CHECK::CheckDestination()
{
    for (const CFGLINE *l : Lines("InstallPath")) {
        const std::string &v = l->Value;
        std::string path = v.compare(0, 1, "*") == 0 ? v.substr(1) : v;
        if (v.compare(0, 1, "*") != 0 && (IsAbsolute(v) || v.find('%') != std::string::npos)) {
            Say(l->Number, true, "InstallPath: " + Quote(v) + " names a whole path, but without \"*\" before it setup adds it to the program files folder (" +
                                     Quote(PROGRAM_FILES + v) + "); write " + Quote("*" + v));
            continue;
        }
        if (v.compare(0, 1, "*") == 0 && !IsAbsolute(path))
            Say(l->Number, true, "InstallPath: after \"*\" comes the whole path, with its drive (*C:\\\\Tools\\\\Kestrel); " +
                                     Quote(path) + " is not one");
        else if ((v.compare(0, 1, "*") == 0 ? path.size() : sizeof PROGRAM_FILES - 1 + path.size()) > DESTINATION_ROOM)
            Say(l->Number, false, "InstallPath: the destination field takes " + std::to_string(DESTINATION_ROOM) +
                                      " characters, and " + Quote(v.compare(0, 1, "*") == 0 ? path : PROGRAM_FILES + path) +
                                      " is longer");
    }
}

// The uninstall entry's web address falls back to setup's own maker's.
void CHECK::CheckPublisher()
{
    std::vector<const CFGLINE *> publisher = Lines("Publisher");
    if (!publisher.empty() && !publisher[0]->Value.empty() && !IEquals(publisher[0]->Value, DEFAULT_PUBLISHER) &&
        text.Of("PublisherURL").empty())
        Say(publisher[0]->Number, false, "Publisher without PublisherURL: the list of installed programs shows the default "
                                         "address https://www.arvex.example/ with your product");
}

void CHECK::CheckLicence()
{
    std::vector<std::string> missing;
    for (const char *f : LICENCES)
        if (!InSetup(f))
            missing.push_back(f);
    if (missing.size() == sizeof LICENCES / sizeof *LICENCES)
        Say(0, false, "no LICENSE.TXT, LIZENZ.TXT or LICENSEFR.TXT in the setup folder: the licence page shows setup's built-in licence agreement");
    else
        for (const std::string &f : missing)
            Say(0, false, "no " + f + " in the setup folder: in its language the licence page shows setup's built-in licence agreement");
}

void CHECK::CheckRegistration()
{
    std::vector<const CFGLINE *> inikey = text.Of("IniKey");
    bool registered = std::any_of(inikey.begin(), inikey.end(), [](const CFGLINE *l) { return !l->Value.empty(); });
    if (!registered) {
        Say(inikey.empty() ? 0 : inikey[0]->Number, false,
            "no IniKey: the product is installed without an uninstall entry");
        for (const CFGLINE *l : Lines("StartmenuUninstall"))
            if (atoi(l->Value.c_str()) != 0)
                Say(l->Number, false, "StartmenuUninstall: without IniKey the Start-menu entry cannot uninstall anything");
        return;
    }
    std::vector<const CFGLINE *> copies = text.Of("CopyToDest");
    for (const char *need : REQUIRED_COPIES) {
        std::string why = std::string(" lacks ") + need + ": the registered uninstall command runs setup from the destination";
        if (copies.empty())
            Say(inikey[0]->Number, true, std::string("no CopyToDest, so the destination") + why);
        for (const CFGLINE *l : copies) {
            std::vector<std::string> fields = Fields(l->Value, "|");
            if (!std::any_of(fields.begin(), fields.end(), [&](const std::string &f) { return IEquals(FoldName(f), need); }))
                Say(l->Number, true, "CopyToDest" + why);
        }
    }
}

void CHECK::Run(const STRING &bytes)
{
    CFGREADING how;
    how.File = CFG_SETUP;
    how.Suffixes = facts.Suffixes;
    how.OwnKeys = facts.OwnKeys;
    how.Utf8 = facts.Utf8;
    text.Read(bytes, how);
    CheckFiles();
    CheckShortcuts();
    CheckDestination();
    CheckLicence();
    CheckPublisher();
    CheckRegistration();
    text.SortMessages();
}

}  // namespace

std::vector<std::string> SetupCfgKeys() { return KeyNames(CFG_SETUP); }

std::vector<CFGMESSAGE> CheckSetupCfg(const STRING &bytes, const CFGFACTS &facts, std::string *ansi)
{
    CHECK check(facts);
    check.Run(bytes);
    if (ansi)
        *ansi = check.text.Ansi;
    return check.text.Messages;
}
