// The frame's argument table: splitting, option queries, language, program directory
// and the commandline.ini files, with the log lines they write.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "corvid/base/paths.h"
#include "corvid/frame/app.h"
#include "corvid/base/arvex.h"
#include "frame_testutil.h"

using namespace frametest;

namespace {

std::vector<std::string> Split(const char *line, int max = APP_MAXARGS)
{
    std::vector<STRING> tokens(APP_MAXARGS);
    int n = APPFRAME::SplitCommandLine(line, tokens.data(), max);
    std::vector<std::string> out;
    for (int i = 0; i < n; i++) {
        EXPECT_FALSE(tokens[i].IsNull());
        out.push_back(tokens[i].Buffer ? tokens[i].Buffer : "<NULL>");
    }
    return out;
}

typedef std::vector<std::string> Texts;

TEST(SplitCommandLine, BlanksSeparateAndQuotesGroup)
{
    const struct {
        const char *line;
        Texts tokens;
    } cases[] = {
        {"prog a b", {"prog", "a", "b"}},
        {"   prog    a   ", {"prog", "a"}},
        {"prog \"two words\" x", {"prog", "two words", "x"}},
        {"\"C:\\Program Files\\p.exe\" /A", {"C:\\Program Files\\p.exe", "/A"}},
        {"prog \"unclosed rest  ", {"prog", "unclosed rest"}},
        {"prog a\tb", {"prog", "a\tb"}},
        {"prog \"\"  x", {"prog", "", "x"}},
        {"prog \"ab\"cd e", {"prog", "ab", "cd", "e"}},
        {"prog a\"b c\"", {"prog", "a\"b", "c\""}},
        {"prog \"", {"prog"}},
        {"", {}},
        {"    ", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Split(c.line), c.tokens) << c.line;
    EXPECT_EQ(Split("a b c d e", 3), (Texts{"a", "b", "c"}));
    EXPECT_EQ(APPFRAME::SplitCommandLine(nullptr, nullptr, 5), 0);
}

TEST(DirectoryPart, TextBeforeTheLastSeparator)
{
    const struct {
        const char *path, *dir;
    } cases[] = {
        {"C:\\Tools\\setup.exe", "C:\\Tools"}, {"a/b/c", "a/b"},       {"C:setup.exe", "C"},
        {"setup.exe", "."},                    {"\\\\srv\\s\\p.exe", "\\\\srv\\s"}, {"a\\b/c:d", "a\\b/c"},
        // A root keeps its separator, or it would name the drive's current folder.
        {"C:\\setup.exe", "C:\\"},             {"\\setup.exe", "\\"},             {"/setup", "/"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(PATHS::DirectoryPart(c.path, TRUE).Buffer, c.dir) << c.path;
}

class FrameDirTest : public TempDirTest {};

TEST_F(FrameDirTest, BuildDirectoryRuleNeedsMainCppAboveAndAKnownFolder)
{
    const struct {
        const char *folder;
        bool maincpp;
        bool cut;
    } cases[] = {
        {"Release", true, true},  {"Release2", true, true}, {"Debug", true, true},   {"Debug2", true, true},
        {"release", true, true},  {"DEBUG", true, true},    {"Release3", true, false}, {"Other", true, false},
        {"Release", false, false}, {"XRelease", true, false},
    };
    for (const auto &c : cases) {
        fs::path top = Dir / (std::string("t_") + c.folder + (c.maincpp ? "_m" : ""));
        fs::create_directories(top / c.folder);
        if (c.maincpp)
            WriteFile(top / "main.cpp", "int main() {}\n");
        STRING dir((top / c.folder).string().c_str());
        STRING result = APPFRAME::ApplyBuildDirRule(dir);
        EXPECT_EQ(std::string(result.Buffer), c.cut ? top.string() : (top / c.folder).string()) << c.folder;
    }
}

TEST(Language, NamesAndNumbers)
{
    const struct {
        const char *value;
        int number;
    } cases[] = {
        {"GER", 7},    {"ger", 7},        {"ENGL", 9},       {"ENGLISH", 0}, {"GERMAN", 0}, {"FRENCH", 12},
        {"Hungarian", 14}, {"7", 7},      {"12", 12},        {"9", 9},       {"", 0},       {"xyz", 0},
        {nullptr, 0},  {"99999999999", 2147483647},
    };
    for (const auto &c : cases)
        EXPECT_EQ(APPFRAME::LanguageNumber(c.value), c.number) << (c.value ? c.value : "NULL");

    const struct {
        int number;
        const char *file;
    } files[] = {{7, "german.dll"},   {12, "french.dll"}, {14, "hungarian.dll"},
                 {9, "english.dll"},  {0, "english.dll"}, {10, "english.dll"}};
    for (const auto &f : files)
        EXPECT_STREQ(APPFRAME::LanguageLibraryFile(f.number), f.file) << f.number;
}

std::unique_ptr<APP> WithArgs(const Texts &args)
{
    std::unique_ptr<APP> app(new APP);
    app->Args[0] = "prog.exe";
    for (size_t i = 0; i < args.size(); i++)
        app->Args[i + 1] = args[i].c_str();
    return app;
}

TEST(Options, QueriesMatchNamesAndValues)
{
    auto app = WithArgs({"/LANG:GER", "-X", "value", "/STARTDELAYX", "/lang2", "plain", "-last"});
    EXPECT_EQ(app->ArgCount(), 8);
    const struct {
        const char *name;
        int n;
        int testarg, testvalue;
        const char *value;
    } cases[] = {
        {"LANG", 0, 0, 1, "GER"},   {"lang", 1, 0, 1, "2"},     {"LANG", 2, 0, 0, nullptr},
        {"X", 0, 1, 1, "value"},    {"STARTDELAY", 0, 0, 1, "X"}, {"STARTDELAYX", 0, 1, 1, ""},
        {"LAST", 0, 1, 1, nullptr}, {"plain", 0, 0, 0, nullptr}, {"prog.exe", 0, 0, 0, nullptr},
        {"value", 0, 0, 0, nullptr}, {"L", 1, 0, 1, "ang2"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(app->TestArg(c.name), c.testarg) << c.name;
        EXPECT_EQ(app->TestArgValue(c.name, c.n), c.testvalue) << c.name << c.n;
        STRING v = app->GetArgValue(c.name, c.n);
        if (c.value)
            EXPECT_STREQ(v.Buffer, c.value) << c.name << c.n;
        else
            EXPECT_TRUE(v.IsNull()) << c.name << c.n;
    }
}

TEST(Options, ValueFormsOfOneName)
{
    const struct {
        Texts args;
        const char *value;
    } cases[] = {
        {{"/LANG:GER"}, "GER"}, {{"/LANGGER"}, "GER"}, {{"/lang:GER"}, "GER"}, {{"-LANG", "GER"}, "GER"},
        {{"-LANG", "/X"}, "/X"}, {{"-LANG"}, nullptr}, {{"/LANG::x"}, ":x"},   {{"/LANG"}, ""},
    };
    for (const auto &c : cases) {
        auto app = WithArgs(c.args);
        STRING v = app->GetArgValue("LANG", 0);
        if (c.value)
            EXPECT_STREQ(v.Buffer, c.value) << c.args[0];
        else
            EXPECT_TRUE(v.IsNull()) << c.args[0];
    }
}

class FrameLogTest : public TempDirTest {};

TEST_F(FrameLogTest, QueriesLogTheirAnswers)
{
    auto app = WithArgs({"/A:1", "-B"});
    std::string text = Logged([&] {
        app->TestArg("A:1");
        app->TestArgValue("A", 1);
        app->GetArgValue("A", 0);
        app->GetArgValue("B", 0);
    });
    for (const char *line : {"] TestArg(\"A:1\") returned 1\r\n", "] TestArgValue(\"A\", 1) returned 0\r\n",
                             "] GetArgValue(\"A\", 0) returned 1\r\n", "] GetArgValue(\"B\", 0) returned <NULL>\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST(Options, LanguageChoice)
{
    const struct {
        Texts args;
        unsigned long locale;
        int language;
    } cases[] = {
        {{}, 0x0C07, 7},       {{}, 0x0407, 7},           {{}, 0x0409, 9},          {{}, 0x040C, 12},
        {{}, 0x040E, 14},      {{}, 0x0411, 17},          {{"/LANG:7"}, 0x0409, 7}, {{"/LANG:GER"}, 0x0409, 7},
        {{"/LANG:ENGLISH"}, 0x0407, 0}, {{"-LANG", "FRENCH"}, 0x0407, 12}, {{"/LANG:hungarian"}, 0, 14},
    };
    for (const auto &c : cases) {
        auto app = WithArgs(c.args);
        app->ChooseLanguage(c.locale);
        EXPECT_EQ(app->Language, c.language) << c.locale;
    }
}

TEST(Options, StartDelay)
{
    const struct {
        Texts args;
        int seconds;
    } cases[] = {
        {{"-STARTDELAY", "3"}, 3}, {{"/STARTDELAY:3"}, 3}, {{"/startdelay3"}, 3}, {{"/STARTDELAY"}, 0},
        {{"/STARTDELAYX"}, 0},     {{"/STARTDELAY:x"}, 0}, {{"/STARTDELAY:-4"}, 0}, {{}, 0},
        {{"-STARTDELAY"}, 0},      {{"/STARTDELAY:99999999999"}, 2147483},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WithArgs(c.args)->StartDelaySeconds(), c.seconds) << (c.args.empty() ? "" : c.args[0]);
}

std::vector<std::string> ArgsOf(const APP &app)
{
    std::vector<std::string> out;
    for (int i = 0; i < app.ArgCount(); i++)
        out.push_back(app.Args[i].Buffer);
    return out;
}

TEST_F(FrameLogTest, ArgumentTableFromCommandLineAndIniFiles)
{
    fs::path progdir = Dir / "prog";
    fs::create_directories(progdir);
    std::string program = (progdir / "tool.EXE").string();
    WriteFile(progdir / "commandline.ini", "  /A  \n/B /C\n\n\t\nwith cr\r\n\t/LOGIT:frame.log \nlast-no-lf");
    WriteFile(progdir / "tool_commandline.ini", "/FROMPROG\n");
    fs::current_path(Dir);

    APP app;
    app.BuildArguments("  tool.exe \"x y\" /Z ", program.c_str());
    LogOption("/LOGITCLOSE");

    EXPECT_EQ(std::string(app.ProgramDir.Buffer), progdir.string());
    EXPECT_EQ(fs::current_path(), progdir);
    EXPECT_EQ(ArgsOf(app), (Texts{program, "x y", "/Z", "/A", "/B /C", "", "with cr", "/LOGIT:frame.log",
                                  "last-no-lf", "/FROMPROG"}));

    // The ini's own logging option opened the log in the program directory.
    std::string text = ReadFile(progdir / "frame.log");
    std::string ini = (progdir / "commandline.ini").string();
    std::string progini = (progdir / "tool_commandline.ini").string();
    EXPECT_EQ(text.find("Trying " + ini), std::string::npos);
    EXPECT_NE(text.find("] Processing " + ini + " done\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("] Trying " + progini + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("] Processing " + progini + " done\r\n"), std::string::npos);
    EXPECT_NE(text.find("] Program Argument 0= " + program + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("] Program Argument 2= /Z\r\n"), std::string::npos);
    EXPECT_NE(text.find("] Program Argument 9= /FROMPROG\r\n"), std::string::npos);
}

TEST_F(FrameLogTest, ANulEndsOnlyItsOwnIniLine)
{
    fs::path progdir = Dir / "n";
    fs::create_directories(progdir);
    std::string program = (progdir / "n.exe").string();
    WriteFile(progdir / "commandline.ini", std::string("/A\0hidden\n/B\r\n", 14));
    APP app;
    app.BuildArguments("n.exe", program.c_str());
    EXPECT_EQ(ArgsOf(app), (Texts{program, "/A", "/B"}));
}

TEST_F(FrameLogTest, CommandLineLoggingOptionsActBeforeTheIniIsTried)
{
    fs::path progdir = Dir / "p";
    fs::create_directories(progdir);
    std::string program = (progdir / "noexe").string();
    APP app;
    app.BuildArguments("noexe /LOGIT", program.c_str());
    LogOption("/LOGITCLOSE");
    std::string text = ReadFile(progdir / "logit.log");
    EXPECT_NE(text.find("] Trying " + (progdir / "commandline.ini").string() + "\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Processing"), std::string::npos);
    EXPECT_EQ(text.find("_commandline.ini"), std::string::npos);
    EXPECT_EQ(ArgsOf(app), (Texts{program, "/LOGIT"}));
}

TEST_F(FrameLogTest, BuildFolderMovesProgramDirectoryUp)
{
    fs::create_directories(Dir / "src" / "Release");
    WriteFile(Dir / "src" / "main.cpp", "");
    WriteFile(Dir / "src" / "commandline.ini", "/ABOVE\n");
    WriteFile(Dir / "src" / "Release" / "commandline.ini", "/INSIDE\n");
    std::string program = (Dir / "src" / "Release" / "tool.exe").string();
    APP app;
    app.BuildArguments("tool", program.c_str());
    EXPECT_EQ(std::string(app.ProgramDir.Buffer), (Dir / "src").string());
    EXPECT_EQ(fs::current_path(), Dir / "src");
    EXPECT_EQ(ArgsOf(app), (Texts{program, "/ABOVE"}));
}

TEST_F(FrameLogTest, TableHoldsAtMost127Arguments)
{
    std::string many;
    for (int i = 0; i < 200; i++)
        many += "/I" + std::to_string(i) + "\n";
    WriteFile(Dir / "commandline.ini", many);
    std::string program = (Dir / "t.exe").string();
    APP app;
    app.BuildArguments("t /C1 /C2", program.c_str());
    EXPECT_EQ(app.ArgCount(), 127);
    EXPECT_TRUE(app.Args[127].IsNull());
    EXPECT_STREQ(app.Args[126].Buffer, "/I123");
    EXPECT_EQ(app.TestArg("I124"), 0);
}

TEST_F(FrameLogTest, LoggingOptionsPastTheTableStillAct)
{
    std::string line = "t";
    for (int i = 0; i < 140; i++)
        line += " /A" + std::to_string(i);
    line += " /LOGIT:late.log";
    std::string program = (Dir / "t.exe").string();
    APP app;
    app.BuildArguments(line.c_str(), program.c_str());
    LogOption("/LOGITCLOSE");
    EXPECT_EQ(app.ArgCount(), 127);
    EXPECT_STREQ(app.Args[126].Buffer, "/A125");
    EXPECT_NE(ReadFile(Dir / "late.log").find("] Program Argument 126= /A125\r\n"), std::string::npos);
}

}  // namespace
