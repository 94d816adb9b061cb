#include <gtest/gtest.h>

#include "setup/core/installscope.h"

using namespace INSTALLSCOPE;

TEST(InstallScope, KeysReadInAnyCaseWithTheirDefaults)
{
    const struct {
        const char *Value;
        bool Ok;
        SCOPE Scope;
    } scopes[] = {{"", true, SCOPE_MACHINE},  {"machine", true, SCOPE_MACHINE}, {"User", true, SCOPE_USER},
                  {"CHOOSE", true, SCOPE_CHOOSE}, {"all", false, SCOPE_MACHINE}, {"user ", false, SCOPE_MACHINE}};
    for (const auto &c : scopes) {
        SCOPE s = SCOPE_MACHINE;
        EXPECT_EQ(c.Ok, ParseScope(c.Value, s)) << c.Value;
        if (c.Ok) {
            EXPECT_EQ(c.Scope, s) << c.Value;
        }
    }
    ARCH a = ARCH_X64;
    EXPECT_TRUE(ParseArchitecture("", a));
    EXPECT_EQ(ARCH_X86, a);
    EXPECT_TRUE(ParseArchitecture("X64", a));
    EXPECT_EQ(ARCH_X64, a);
    EXPECT_FALSE(ParseArchitecture("amd64", a));
    EXPECT_FALSE(ParseArchitecture("arm64", a));
}

// The product's rule against the switch (or the welcome page's answer).
TEST(InstallScope, ResolveRefusesWhatTheProductDoesNotOffer)
{
    const struct {
        SCOPE Product;
        int Requested;
        bool PerUser;
        bool Refused;
    } cases[] = {
        {SCOPE_MACHINE, -1, false, false}, {SCOPE_MACHINE, 0, false, false}, {SCOPE_MACHINE, 1, false, true},
        {SCOPE_USER, -1, true, false},     {SCOPE_USER, 1, true, false},     {SCOPE_USER, 0, true, true},
        {SCOPE_CHOOSE, -1, false, false},  {SCOPE_CHOOSE, 0, false, false},  {SCOPE_CHOOSE, 1, true, false},
    };
    for (const auto &c : cases) {
        RUN run = Resolve(c.Product, c.Requested);
        EXPECT_EQ(c.PerUser, run.PerUser) << c.Product << " " << c.Requested;
        EXPECT_EQ(c.Refused, !run.Error.empty()) << c.Product << " " << c.Requested;
    }
}

TEST(InstallScope, FoldersElevationAndTheRemovalOption)
{
    EXPECT_EQ("C:\\Users\\u\\AppData\\Local\\Programs\\",
              ProgramsBase(true, "C:\\Users\\u\\AppData\\Local\\", "C:\\Program Files\\"));
    EXPECT_EQ("C:\\Program Files\\", ProgramsBase(false, "C:\\Users\\u\\AppData\\Local\\", "C:\\Program Files\\"));
    EXPECT_TRUE(NeedsElevation(false, false, true));
    EXPECT_FALSE(NeedsElevation(false, true, true));
    EXPECT_FALSE(NeedsElevation(true, false, true));
    EXPECT_FALSE(NeedsElevation(false, false, false));
    EXPECT_STREQ(" /SCOPE:USER", RemoveOption(true));
    EXPECT_STREQ("", RemoveOption(false));
}
