#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/core/unattended.h"

namespace {

using namespace UNATTENDED;

OPTIONS P(std::vector<std::string> args)
{
    args.insert(args.begin(), "C:\\setup\\setup.exe");
    return Parse(args);
}

TEST(UnattendedOptions, ValuesAndDefaults)
{
    OPTIONS d = P({"/QUIET"});
    EXPECT_TRUE(d.Quiet);
    EXPECT_EQ("", d.Error);
    EXPECT_EQ(STARTMENU_DEFAULT, d.StartMenu);
    EXPECT_EQ(UNSET, d.Desktop);
    EXPECT_FALSE(d.Overwrite);
    EXPECT_FALSE(d.CarryOver);
    EXPECT_FALSE(d.Repair);
    EXPECT_FALSE(d.Purge);
    EXPECT_FALSE(d.AllowDowngrade);
    EXPECT_EQ("", d.Dir);
    EXPECT_EQ("", d.LogFile);

    OPTIONS o = P({"/s", "/Dir:C:\\Program Files\\Tool", "/STARTMENU=all", "/desktop:no", "/OVERWRITE:YES",
                   "/CarryOver=1", "/REPAIR", "/PURGE", "/LOGFILE:C:\\logs\\a b.log"});
    EXPECT_EQ("", o.Error);
    EXPECT_TRUE(o.Quiet);
    EXPECT_EQ("C:\\Program Files\\Tool", o.Dir);
    EXPECT_EQ(STARTMENU_ALL, o.StartMenu);
    EXPECT_EQ(NO, o.Desktop);
    EXPECT_TRUE(o.Overwrite);
    EXPECT_TRUE(o.CarryOver);
    EXPECT_TRUE(o.Repair);
    EXPECT_TRUE(o.Purge);
    EXPECT_EQ("C:\\logs\\a b.log", o.LogFile);
    EXPECT_EQ(STARTMENU_USER, P({"/STARTMENU:USER"}).StartMenu);
    EXPECT_EQ(STARTMENU_NONE, P({"/STARTMENU:none"}).StartMenu);
    EXPECT_EQ(YES, P({"/DESKTOP:yes"}).Desktop);
    EXPECT_EQ(-1, d.Scope);
    EXPECT_EQ(1, P({"/SCOPE:user"}).Scope);
    EXPECT_EQ(0, P({"/scope=MACHINE"}).Scope);
    EXPECT_TRUE(P({"/AllowDowngrade"}).AllowDowngrade);
    EXPECT_NE("", P({"/ALLOWDOWNGRADE:yes"}).Error);
    EXPECT_NE("", P({"/ALLOWDOWNGRADE", "/allowdowngrade"}).Error);
}

// The frame's, the order form's and the uninstaller's own options pass untouched,
// whatever their form; tokens that are no "/" option are values of those.
TEST(UnattendedOptions, OthersOptionsPass)
{
    OPTIONS o = P({"/QUIET", "-remove", "Some Key", "/REMOVE:Key", "-final", "-parent", "42", "/LANG:GER", "/LOGIT",
                   "/LOGIT:x.log", "/LOG:3", "/NOASSERT", "/AUTODIR", "/ORDER", "/STARTDELAY:2", "/FEEDBACKMAIL:a;b",
                   "-feedbackmail", "a@b;c"});
    EXPECT_EQ("", o.Error);
    EXPECT_TRUE(o.Quiet);
    EXPECT_FALSE(o.Purge);
}

TEST(UnattendedOptions, Refused)
{
    const std::vector<std::vector<std::string>> bad = {
        {"/QUIET", "/BOGUS"},       {"/QUIET", "/STARTMENU:desk"}, {"/QUIET", "/STARTMENU"},
        {"/DESKTOP:maybe"},         {"/OVERWRITE"},                {"/CARRYOVER:"},
        {"/DIR"},                   {"/DIR:"},                     {"/LOGFILE="},
        {"/QUIET:1"},               {"/REPAIR=yes"},               {"/QUIET", "/S"},
        {"/DIR:a", "/dir:b"},       {"/SILENT"},                   {"/"},
        {"/SCOPE:ALL"},             {"/SCOPE"},                    {"/SCOPE:USER", "/scope:user"},
    };
    for (const auto &args : bad)
        EXPECT_NE("", P(args).Error) << args.back();
    EXPECT_NE(std::string::npos, P({"/QUIET", "/BOGUS"}).Error.find("/BOGUS"));
    // The first refusal is reported; the log's place is still read.
    OPTIONS o = P({"/QUIET", "/BOGUS", "/STARTMENU:x", "/LOGFILE:C:\\l.log"});
    EXPECT_EQ("unknown option /BOGUS", o.Error);
    EXPECT_EQ("C:\\l.log", o.LogFile);
}

TEST(UnattendedOptions, QuietRequested)
{
    EXPECT_TRUE(QuietRequested({"setup.exe", "/quiet"}));
    EXPECT_TRUE(QuietRequested({"setup.exe", "-remove", "K", "/S"}));
    EXPECT_FALSE(QuietRequested({"setup.exe"}));
    EXPECT_FALSE(QuietRequested({"setup.exe", "/QUIETLY", "/SS", "-quiet"}));
    // The program path itself is never an option.
    EXPECT_FALSE(QuietRequested({"/S"}));
}

TEST(UnattendedOptions, LogNameAndCommand)
{
    EXPECT_EQ("C:\\temp\\setup-install.log", DefaultLogName("C:\\temp", ""));
    EXPECT_EQ("C:\\temp\\setup-ArvexSampleEditor.log", DefaultLogName("C:\\temp\\", "ArvexSampleEditor"));
    EXPECT_EQ("C:\\t\\setup-a_b_c_.log", DefaultLogName("C:\\t", "a\\b:c|"));
    EXPECT_EQ("\"C:\\P\\Setup.exe\" -remove \"K\" /QUIET", QuietCommand("\"C:\\P\\Setup.exe\" -remove \"K\""));
}

TEST(UnattendedOptions, ExitTexts)
{
    const int codes[] = {EXIT_DONE,           EXIT_BADOPTION,     EXIT_NOCONFIG,    EXIT_NOTHINGTODO, EXIT_EXTRACTFAILED,
                         EXIT_REGISTRYFAILED, EXIT_NOTINSTALLED,  EXIT_FOLDERSKEPT, EXIT_NOLOG,       EXIT_NOLANGUAGE, EXIT_DOWNGRADE, EXIT_RESTART};
    for (int c : codes)
        EXPECT_STRNE("unknown", ExitText(c)) << c;
    EXPECT_STREQ("unknown", ExitText(99));
}

}  // namespace
