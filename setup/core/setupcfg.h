// Portable rules of setup.cfg and the install pages: language variants, version order,
// the initial install path, licence text and place-holders.
#pragma once
#include <cstddef>

#include "corvid/base/stringarray.h"
#include "corvid/base/strings.h"

namespace SETUPCFG {
// Every key holding "." is a language variant: one ending in suffix (any case) gives its
// value to the key without the suffix; all of them are deleted.
void ApplyLanguageVariants(STRINGARRAY &table, const char *suffix);

// Orders two dotted versions field by field: fields that both read as numbers compare
// as numbers, others as text without regard to case; a missing field counts as empty.
// Negative, 0 or positive like strcmp.
int CompareVersions(const char *a, const char *b);

// The installation choice from the earlier installation's version: "2" (older or
// differing-but-updatable), "1" (same) or the current choice; *repair and *update say
// whether the radio buttons for those stay enabled.
struct CHOICE {
    STRING Value;
    bool RepairEnabled;
    bool UpdateEnabled;
};
CHOICE ChooseInstallation(bool earlier, const char *installed, const char *appversion, const char *current);

// The default destination from "InstallPath": "*" gives the rest as the path, anything
// else lies in programfiles (which ends in "\").
STRING DefaultInstallPath(const char *installpath, const char *programfiles);

// CR LF pairs become LF, then every LF becomes CR LF.
STRING NormaliseLineEnds(const STRING &text);

// Every occurrence of from replaced by to, case-sensitive.
STRING ReplacePlaceholder(const STRING &text, const char *from, const char *to);

// The first line; every CR and every LF ends a line.
STRING FirstLine(const STRING &text);

// Why the bytes of setup.cfg cannot configure an installation: CFG_FINE when they can.
// hasappname: whether the loaded table names the product.
enum CFGPROBLEM { CFG_FINE, CFG_EMPTY, CFG_UTF16, CFG_NOTTEXT, CFG_NOAPPNAME };
CFGPROBLEM ConfigProblem(const char *bytes, size_t size, bool hasappname);
// The problem in words, for the log ("" for CFG_FINE).
const char *ConfigProblemText(CFGPROBLEM problem);

// The longest path the installation and its removal need below destination: the
// longest installed name, or the uninstaller's own files. Windows' limit for the
// removal's paths is MAX_PATH - 1 characters.
size_t LongestInstalledPath(size_t destinationlength, size_t longestname);
const size_t PATH_LIMIT = 259;

// One trailing "\" removed.
STRING StripTrailingBackslash(const STRING &path);

// The licence file for the language's number text 2984: 49 LIZENZ.TXT, 12 LICENSEFR.TXT.
const char *LicenseFile(int licencelanguage);
}  // namespace SETUPCFG
