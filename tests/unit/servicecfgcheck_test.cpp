// The check of service.cfg: broken files refused with their line, good ones passed,
// the reference in service/README.md equal to the check's key table, and the settings
// that the new keys give.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "service/servicecfgcheck.h"
#include "service/supervision.h"
#include "service/texts.h"
#include "corvid/base/languages.h"

namespace {

const std::string Good =
    "AppName=Demo\r\nAppExe=demo.exe\r\nAppHelp=help\\\\|1000\r\nAppRegKey=Demo\r\nAppWinClass=ArvexDemo\r\n";

std::vector<SERVICECFGMESSAGE> Check(const std::string &text)
{
    STRING bytes;
    bytes.Make(static_cast<int>(text.size()), text.data());
    return CheckServiceCfg(bytes);
}

std::string Dump(const std::vector<SERVICECFGMESSAGE> &messages)
{
    std::string out;
    for (const SERVICECFGMESSAGE &m : messages)
        out += ServiceCfgMessageLine("service.cfg", m, false) + "\n";
    return out;
}

TEST(ServiceCfgCheck, GoodFilesPass)
{
    const std::string cases[] = {
        Good,
        Good + "StopMethod=ctrlc\r\nAppArguments=--serve --port 8080\r\nStartType=delayed\r\nAccount=NetworkService\r\n"
               "StdoutLog=logs\\\\out.log\r\nStdoutLogMaxKB=0\r\nEnvironment=A=1|B=x=y\r\nRestartOnExit=1\r\n",
        // Without the window method the class is not needed.
        "AppName=D\r\nAppExe=d.exe\r\nAppHelp=h|1\r\nAppRegKey=D\r\nStopMethod=terminate\r\n",
        "AppName=D\r\nAppExe=d.exe\r\nAppHelp=h|1\r\nAppRegKey=D\r\nAppWinClass=NoMaker\r\nStopMethod=close\r\n",
        Good + "AppArguments=\r\n",
        Good + "stopmethod= Window \r\n",
        // Windows-1252 text is what the dialogs show; a Ctrl+Z ends the file.
        "AppName=M\xfcller\r\nAppExe=demo.exe\r\nAppHelp=h|1\r\nAppRegKey=D\r\nAppWinClass=ArvexDemo\r\n\x1a garbage",
    };
    for (const std::string &text : cases) {
        std::vector<SERVICECFGMESSAGE> m = Check(text);
        EXPECT_FALSE(ServiceCfgHasError(m)) << text << "\n" << Dump(m);
        EXPECT_TRUE(m.empty()) << text << "\n" << Dump(m);
    }
}

TEST(ServiceCfgCheck, BrokenFilesAreRefusedWithTheirLine)
{
    struct Case {
        std::string Text;
        int Line;
        bool Error;
        const char *Says;
    };
    const Case cases[] = {
        {Good + "no equals sign here\r\n", 6, true, "no \"=\""},
        {"AppName=Demo\r\n\r\ngarbage\r\n", 3, true, "no \"=\""},
        {Good + "AppExe=other.exe\r\n", 6, true, "AppExe appears twice (first in line 2)"},
        {Good + "appname=Other\r\n", 6, true, "AppName appears twice"},
        {Good + "StopMethod=quit\r\n", 6, true, "StopMethod \"quit\""},
        {Good + "StartType=boot\r\n", 6, true, "StartType \"boot\""},
        {Good + "Account=.\\\\bob\r\n", 6, true, "a named user with a password is not stored"},
        {Good + "Password=secret\r\n", 6, true, "a password does not belong"},
        {Good + "StdoutLog=logs\\out.log\r\n", 6, true, "\"\\o\" is no escape"},
        {Good + "StdoutLog=C:\\\\logs\\tmp.log\r\n", 6, true, "a single \"\\\" between names"},
        {Good + "StdoutLog=\r\n", 6, true, "StdoutLog is empty"},
        {Good + "StdoutLogMaxKB=-1\r\n", 6, true, "StdoutLogMaxKB \"-1\" is not a whole number from 0 to 1048576"},
        {Good + "Environment=A=1|=2\r\n", 6, true, "\"=2\" is not NAME=value"},
        {Good + "Environment=A=1|B\r\n", 6, true, "\"B\" is not NAME=value"},
        {Good + "AppArguments=" + std::string(8001, 'a') + "\r\n", 6, true, "longer than 8000"},
        {Good + "AppName2=x\r\n", 6, false, "did you mean AppName?"},
        {Good + "Color=blue\r\n", 6, false, "unknown key \"Color\" (ignored)"},
        {Good + "RestartDelay=7s\r\n", 6, false, "(5 is used)"},
        {Good + "RestartOnExit=yes\r\n", 6, false, "RestartOnExit \"yes\""},
        {Good + "AppName=\xc3\xbc\r\n", 6, true, "saved as UTF-8"},
        {"AppName=Demo\r\nAppExe=demo.exe\r\nAppHelp=h\r\nAppRegKey=D\r\nAppWinClass=ArvexD\r\n", 3, false,
         "no help context number"},
        {"AppName=Demo\r\nAppExe=demo.exe\r\nAppHelp=h|1\r\nAppRegKey=D\r\nAppWinClass=arvexD\r\n", 5, true,
         "must contain \"Arvex\""},
        {"AppName=Demo\r\nAppExe=demo.exe\r\nAppHelp=h|1\r\nAppRegKey=D\r\n", 0, true, "AppWinClass is missing"},
        {"AppName=Demo\r\nAppExe=" + std::string(260, 'x') + "\r\nAppHelp=h|1\r\nAppRegKey=D\r\nAppWinClass=ArvexD\r\n",
         2, true, "The value of AppExe is longer than 259 characters."},
        {"AppName=\r\nAppExe=demo.exe\r\nAppHelp=h|1\r\nAppRegKey=D\r\nAppWinClass=ArvexD\r\n", 1, true,
         "AppName is empty"},
        // What the table's reader would report with a box: a CR that ends no line, an
        // escape it does not know in a key the check does not know either.
        {Good + "\r", 6, true, "no \"=\" in \"\r\""},
        {Good + "Colour=a\\b\r\n", 6, true, "Colour: \"\\b\" is no escape"},
        {"", 0, true, "holds no key"},
        {"\r\n\r\n", 0, true, "holds no key"},
    };
    for (const Case &c : cases) {
        std::vector<SERVICECFGMESSAGE> m = Check(c.Text);
        bool found = false;
        for (const SERVICECFGMESSAGE &one : m)
            found = found || (one.Line == c.Line && one.Error == c.Error && one.Text.find(c.Says) != std::string::npos &&
                              !one.German.empty());
        EXPECT_TRUE(found) << c.Says << "\n" << Dump(m);
        EXPECT_EQ(ServiceCfgHasError(m), c.Error || ServiceCfgHasError(m)) << Dump(m);
    }
    // A NUL byte inside a line.
    std::string nul = Good + std::string("AppArguments=a\0b\r\n", 18);
    std::vector<SERVICECFGMESSAGE> m = Check(nul);
    ASSERT_FALSE(m.empty());
    EXPECT_TRUE(m[0].Error && m[0].Line == 6) << Dump(m);
    // A file that cannot be read.
    m = CheckServiceCfg(STRING());
    ASSERT_EQ(m.size(), 1u);
    EXPECT_TRUE(m[0].Error);
    EXPECT_EQ(ServiceCfgMessageLine("x.cfg", m[0], false), "x.cfg: error: The file cannot be read (is it missing?)");
}

TEST(ServiceCfgCheck, RandomBytesAreRefusedNotCrashedOn)
{
    unsigned seed = 12345;
    for (int round = 0; round < 200; round++) {
        std::string text;
        for (int i = 0; i < 300; i++) {
            seed = seed * 1103515245u + 12345u;
            text.push_back(static_cast<char>(seed >> 16));
        }
        EXPECT_TRUE(ServiceCfgHasError(Check(text)));
    }
}

// The cells of a Markdown table row; "\|" is a "|" inside a cell.
std::vector<std::string> Cells(const std::string &row)
{
    std::vector<std::string> cells;
    std::string cell;
    for (size_t i = 1; i < row.size(); i++) {
        if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
            cell.push_back('|');
            i++;
        } else if (row[i] == '|') {
            size_t from = cell.find_first_not_of(' '), to = cell.find_last_not_of(' ');
            cells.push_back(from == std::string::npos ? "" : cell.substr(from, to - from + 1));
            cell.clear();
        } else {
            cell.push_back(row[i]);
        }
    }
    return cells;
}

TEST(ServiceCfgCheck, TheReadmeNamesEveryKeyAsTheCheckDoes)
{
    std::ifstream readme(SERVICE_README);
    ASSERT_TRUE(readme) << SERVICE_README;
    std::string line;
    bool inside = false;
    std::vector<std::vector<std::string>> rows;
    while (std::getline(readme, line)) {
        if (line.rfind("| Key | Type | Default | Meaning | Example | Check |", 0) == 0) {
            inside = true;
            continue;
        }
        if (inside && line.rfind("|---", 0) == 0)
            continue;
        if (inside && line.rfind("|", 0) != 0)
            break;
        if (inside)
            rows.push_back(Cells(line));
    }
    const std::vector<SERVICEKEY> &keys = ServiceCfgKeys();
    ASSERT_EQ(rows.size(), keys.size()) << "rows of the key reference in service/README.md";
    for (size_t i = 0; i < keys.size(); i++) {
        ASSERT_EQ(rows[i].size(), 6u) << keys[i].Key;
        EXPECT_EQ(rows[i][0], std::string("`") + keys[i].Key + "`");
        EXPECT_EQ(rows[i][1], keys[i].Type) << keys[i].Key;
        EXPECT_EQ(rows[i][2], keys[i].Default) << keys[i].Key;
        EXPECT_FALSE(rows[i][3].empty()) << keys[i].Key << ": no meaning";
        EXPECT_EQ(rows[i][4].rfind(std::string("`") + keys[i].Key + "=", 0), 0u) << keys[i].Key << ": the example";
        EXPECT_EQ(rows[i][5], keys[i].Check) << keys[i].Key;
        // The example itself passes the check.
        std::string example = rows[i][4].substr(1, rows[i][4].size() - 2);
        std::string text = Good;
        if (example.rfind("AppWinClass=", 0) == 0 || example.rfind("AppExe=", 0) == 0 ||
            example.rfind("AppName=", 0) == 0 || example.rfind("AppHelp=", 0) == 0 ||
            example.rfind("AppRegKey=", 0) == 0) {
            std::string key = example.substr(0, example.find('=') + 1);
            size_t at = text.find(key);
            text.replace(at, text.find("\r\n", at) - at, example);
        } else {
            text += example + "\r\n";
        }
        EXPECT_FALSE(ServiceCfgHasError(Check(text))) << example << "\n" << Dump(Check(text));
    }
}

TEST(ServiceSettings, NewKeysAreReadWithTodaysDefaults)
{
    STRINGARRAY none;
    SUPERVISION d = ReadSupervision(none, nullptr);
    EXPECT_EQ(d.StopMethod, STOP_WINDOW);
    EXPECT_STREQ(d.Arguments.Buffer, "/service");
    EXPECT_EQ(d.StartType, START_AUTO);
    EXPECT_EQ(d.Account, ACCOUNT_LOCALSYSTEM);
    EXPECT_TRUE(d.StdoutLog.IsNull());
    EXPECT_EQ(d.StdoutLogMaxKB, 10240);

    STRINGARRAY table(STRING("StopMethod=CtrlC\nAppArguments=\nStartType=disabled\nAccount=localservice\n"
                             "StdoutLog=out.log\nStdoutLogMaxKB=5\nEnvironment=A=1|B=2\n"));
    const char *wrong = nullptr;
    SUPERVISION s = ReadSupervision(table, &wrong);
    EXPECT_EQ(wrong, nullptr);
    EXPECT_EQ(s.StopMethod, STOP_CTRLC);
    EXPECT_STREQ(s.Arguments.Buffer, "");
    EXPECT_EQ(s.StartType, START_DISABLED);
    EXPECT_EQ(s.Account, ACCOUNT_LOCALSERVICE);
    EXPECT_STREQ(s.StdoutLog.Buffer, "out.log");
    EXPECT_EQ(s.StdoutLogMaxKB, 5);
}

TEST(ServiceSettings, EnvironmentEntriesReplaceTheirNamesake)
{
    std::string bad;
    std::vector<std::string> added = EnvironmentEntries("path=C:\\x|NEW=a=b||", &bad);
    EXPECT_TRUE(bad.empty());
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[1], "NEW=a=b");
    std::string block = EnvironmentBlock({"=C:=C:\\", "PATH=C:\\windows", "TEMP=C:\\t"}, added);
    static const char want[] = "=C:=C:\\\0TEMP=C:\\t\0path=C:\\x\0NEW=a=b\0";
    EXPECT_EQ(block, std::string(want, sizeof want));
    EnvironmentEntries("A=1|noequals|=x", &bad);
    EXPECT_EQ(bad, "noequals");
}

TEST(ServiceSettings, DialogLinesInBothLanguages)
{
    STRINGARRAY table(STRING("StopMethod=close\nStartType=delayed\nAccount=NetworkService\nStdoutLog=o.log\n"
                             "Environment=A=1|B=2\n"));
    SUPERVISION s = ReadSupervision(table, nullptr);
    struct Want {
        int Language;
        const char *Lines[6];
    } wants[] = {
        {LANGUAGE_ENGLISH,
         {"closing its windows", "/service", "Automatic (Delayed Start)", "Network Service", "o.log (up to 10240 KB)",
          "A=1, B=2"}},
        {LANGUAGE_GERMAN,
         {"Schlie\xdf" "en seiner Fenster", "/service", "Automatisch (Verz\xf6gerter Start)", "Netzwerkdienst",
          "o.log (bis 10240 KB)", "A=1, B=2"}},
    };
    for (const Want &w : wants) {
        std::vector<SETTINGLINE> lines = SettingLines(s, w.Language);
        ASSERT_EQ(lines.size(), 6u);
        for (size_t i = 0; i < 6; i++)
            EXPECT_STREQ(lines[i].Value.Buffer, w.Lines[i]) << i;
    }
    std::vector<SETTINGLINE> plain = SettingLines(SUPERVISION(), LANGUAGE_GERMAN);
    EXPECT_STREQ(plain[0].Value.Buffer, "Beenden-Nachricht an das Fenster");
    EXPECT_STREQ(plain[4].Value.Buffer, "(keine)");
}

}  // namespace
