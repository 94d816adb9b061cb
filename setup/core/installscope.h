// For whom and for which kind of Windows a product installs: "InstallScope" (machine,
// user or choose) and "Architecture" (x86 or x64) of setup.cfg, the quiet switch
// /SCOPE:, and what follows from them (folders, registry root and view, elevation).
#pragma once

#include <string>

namespace INSTALLSCOPE {

enum SCOPE { SCOPE_MACHINE, SCOPE_USER, SCOPE_CHOOSE };
enum ARCH { ARCH_X86, ARCH_X64 };

// The value of "InstallScope" / "Architecture", any case; empty gives the default
// (machine, x86). FALSE for any other value.
bool ParseScope(const std::string &value, SCOPE &scope);
bool ParseArchitecture(const std::string &value, ARCH &arch);

// Where this run installs. requested: the quiet switch, -1 not given, 0 MACHINE, 1 USER;
// in the wizard the choice of the welcome page. A product that installs only one way
// refuses the other (Error says why); "choose" without an answer installs for all users.
struct RUN {
    bool PerUser = false;
    std::string Error;
};
RUN Resolve(SCOPE product, int requested);

// The folder that "InstallPath" is relative to: per user "<local app data>Programs\",
// else the program files folder of the product's kind (each given ending in "\").
std::string ProgramsBase(bool peruser, const std::string &localappdata, const std::string &programfiles);

// Whether the installer must start itself again with administrator rights: a
// machine-wide installation without them, on a system that can grant them (UAC).
bool NeedsElevation(bool peruser, bool elevated, bool uacsystem);

// The option the uninstall command carries so that the removal finds a per-user
// registration under the current user ("" for a machine-wide one).
const char *RemoveOption(bool peruser);

}  // namespace INSTALLSCOPE
