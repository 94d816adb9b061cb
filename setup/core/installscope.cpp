#include "setup/core/installscope.h"

#include <cctype>

namespace INSTALLSCOPE {

namespace {

std::string Lower(std::string s)
{
    for (char &c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

}  // namespace

bool ParseScope(const std::string &value, SCOPE &scope)
{
    std::string v = Lower(value);
    if (v.empty() || v == "machine")
        scope = SCOPE_MACHINE;
    else if (v == "user")
        scope = SCOPE_USER;
    else if (v == "choose")
        scope = SCOPE_CHOOSE;
    else
        return false;
    return true;
}

bool ParseArchitecture(const std::string &value, ARCH &arch)
{
    std::string v = Lower(value);
    if (v.empty() || v == "x86")
        arch = ARCH_X86;
    else if (v == "x64")
        arch = ARCH_X64;
    else
        return false;
    return true;
}

RUN Resolve(SCOPE product, int requested)
{
    RUN run;
    if (product == SCOPE_CHOOSE) {
        run.PerUser = requested == 1;
    } else {
        run.PerUser = product == SCOPE_USER;
        if (requested == 1 && !run.PerUser)
            run.Error = "this product installs for all users only";
        else if (requested == 0 && run.PerUser)
            run.Error = "this product installs for the current user only";
    }
    return run;
}

std::string ProgramsBase(bool peruser, const std::string &localappdata, const std::string &programfiles)
{
    return peruser ? localappdata + "Programs\\" : programfiles;
}

bool NeedsElevation(bool peruser, bool elevated, bool uacsystem) { return !peruser && !elevated && uacsystem; }

const char *RemoveOption(bool peruser) { return peruser ? " /SCOPE:USER" : ""; }

}  // namespace INSTALLSCOPE
