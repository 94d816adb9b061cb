// The product's uninstall registration, which the system's list of programs, the
// installer and the uninstaller read: its key, the names of its values, the values an
// installation writes, and (Windows side) every read, write and removal of the key.
// Nothing else in setup/ opens the key or spells a value's name.
#pragma once

#include <cstdint>
#include <vector>

#include "corvid/base/stringarray.h"

namespace REGISTRATION {

// The parent of every product's key; a product's key is KEYPATH + "IniKey".
constexpr char KEYPATH[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The names of the key's values.
namespace VALUE {
constexpr char DISPLAYNAME[] = "DisplayName";
constexpr char DISPLAYVERSION[] = "DisplayVersion";
constexpr char DISPLAYICON[] = "DisplayIcon";
constexpr char PUBLISHER[] = "Publisher";
constexpr char URLINFOABOUT[] = "URLInfoAbout";
constexpr char APPNAME[] = "AppName";
constexpr char VERSION[] = "Version";
constexpr char UNINSTALLSTRING[] = "UninstallString";
constexpr char FILES[] = "UninstallFiles";
constexpr char PATH[] = "UninstallPath";
constexpr char PROTECT[] = "UninstallProtect";
constexpr char INSTALLLOCATION[] = "InstallLocation";
constexpr char ESTIMATEDSIZE[] = "EstimatedSize";
constexpr char NOMODIFY[] = "NoModify";
constexpr char NOREPAIR[] = "NoRepair";
constexpr char QUIETUNINSTALLSTRING[] = "QuietUninstallString";
constexpr char EMAIL[] = "UninstallEmail";
constexpr char STARTMENU[] = "UninstallStartmenu";
constexpr char STARTMENUFILES[] = "UninstallStartmenuFiles";
constexpr char DESKTOPFILES[] = "UninstallDesktopFiles";
}  // namespace VALUE

struct REGVALUE {
    const char *Name;
    BOOL IsNumber;  // a DWORD value; otherwise text
    STRING Text;
    uint32_t Number;
};

// Every value of the key, in writing order. files: the installed-files list; bytes: the
// size of what was installed. "Publisher" and "URLInfoAbout" only when setup.cfg gives
// them ("Publisher", "PublisherURL"). Windows-free.
std::vector<REGVALUE> Values(STRINGARRAY &cfg, const STRING &installpath, const STRING &files, uint64_t bytes);

// For whom the product is registered and in which registry view: per user under the
// current user (the uninstall command then carries " /SCOPE:USER" so that the removal
// looks there), else under the local machine; wide64 the 64-bit view. Set once, before
// the first read or write; the default is the local machine in the default view.
void SetScope(bool peruser, bool wide64);
bool PerUser();
bool Wide64();

// TRUE when productkey can name a product's key: not empty, no "\" (nothing above or
// beside the list), no quote (it goes into the uninstall command).
BOOL IsProductKey(const char *productkey);

}  // namespace REGISTRATION

#ifdef _WIN32
#include <windows.h>

namespace REGISTRATION {

// Where the keys live: the root and the registry view every open of this module uses.
struct PLACE {
    HKEY Root;
    REGSAM View;  // 0, KEY_WOW64_32KEY or KEY_WOW64_64KEY
};
// The one place the root and the view are chosen, from SetScope().
PLACE Place();

// The removal's scope for productkey: under the current user when peruser, else under
// the local machine, in the default view and, on 64-bit Windows when the key is not
// there, in the 64-bit view. Calls SetScope() with what it found.
void Locate(const char *productkey, bool peruser);

// A text value of the product's key; empty (never NULL) when productkey is empty, or
// the key or the value is missing or not text. Never creates the key.
STRING Read(const char *productkey, const char *name);
// TRUE when the product's key records an installation folder (the value may be empty).
BOOL Installed(const char *productkey);

// Writes every value of Values() into the key of "IniKey", created when missing;
// nothing without "IniKey". ERROR_SUCCESS, or the system's error code of the first
// part that could not be written.
LONG Write(STRINGARRAY &cfg, const STRING &installpath, const STRING &files, uint64_t bytes);
// Records the lists of the shortcuts made, replacing earlier ones: an empty list
// removes its values.
BOOL WriteShortcutLists(STRINGARRAY &cfg, const STRING &startfolder, const STRING &startfiles,
                        const STRING &desktopfiles);
// Deletes the product's key with everything below it; nothing for a key that is not one.
void Remove(const char *productkey);

// A text value of any key under root, in Place()'s view; empty when missing.
STRING ReadValue(HKEY root, const char *key, const char *name);
// Deletes key under root with its subkeys, in Place()'s view.
void DeleteKeyTree(HKEY root, const char *key);

}  // namespace REGISTRATION
#endif
