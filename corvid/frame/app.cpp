// The application frame's portable part: argument table, option queries, language
// choice and the program directory.
#include "corvid/frame/app.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "corvid/base/arvex.h"
#include "corvid/base/paths.h"

APP App;

namespace {

bool IsOption(const STRING &arg)
{
    return arg.Buffer && (arg.Buffer[0] == '/' || arg.Buffer[0] == '-');
}

// A number as the C library reads it, held within range.
long ClampedNumber(const char *text, long low, long high)
{
    if (!text)
        return 0;
    long v = strtol(text, nullptr, 10);
    return v < low ? low : v > high ? high : v;
}

}  // namespace

APP::APP() : hInstance(nullptr), hResource(nullptr), Language(0), Title("Arvex Application"), ProgramDir(".")
{
}

int APP::ArgCount() const
{
    int n = 0;
    while (n < APP_MAXARGS && !Args[n].IsNull())
        n++;
    return n;
}

// Entry 0 is the program path, never an option.
int APP::TestArg(const char *name)
{
    int rc = 0;
    for (int i = 1; i < APP_MAXARGS && !Args[i].IsNull(); i++) {
        if (IsOption(Args[i]) && StrICmp(Args[i].Buffer + 1, name, 1) == 0) {
            rc = 1;
            break;
        }
    }
    LogPrintf("TestArg(\"%s\") returned %d\n", NullGuard(name, "TestArg"), rc);
    return rc;
}

int APP::TestArgValue(const char *name, int n)
{
    int found = 0;
    for (int i = 1; i < APP_MAXARGS && !Args[i].IsNull() && found <= n; i++) {
        if (IsOption(Args[i]) && IStartsWith(Args[i].Buffer + 1, name))
            found++;
    }
    int rc = found > n ? 1 : 0;
    LogPrintf("TestArgValue(\"%s\", %d) returned %d\n", NullGuard(name, "TestArgValue"), n, rc);
    return rc;
}

STRING APP::GetArgValue(const char *name, int n)
{
    STRING value;
    int found = 0;
    for (int i = 1; i < APP_MAXARGS && !Args[i].IsNull(); i++) {
        if (!IsOption(Args[i]) || !IStartsWith(Args[i].Buffer + 1, name) || found++ < n)
            continue;
        if (Args[i].Buffer[0] == '/') {
            const char *v = Args[i].Buffer + 1 + strlen(name);
            if (*v == ':')
                v++;
            value = v;
        } else if (i + 1 < APP_MAXARGS) {
            value = Args[i + 1];
        }
        break;
    }
    LogPrintf("GetArgValue(\"%s\", %d) returned %s\n", NullGuard(name, "GetArgValue"), n,
              value.IsNull() ? "<NULL>" : value.Buffer);
    return value;
}

void APP::BuildArguments(const char *cmdline, const char *programpath)
{
    ProgramDir = APPFRAME::ApplyBuildDirRule(PATHS::DirectoryPart(programpath, TRUE));
    APPFRAME::ChangeDirectory(ProgramDir.Buffer);

    // Every token is offered to the logging options, even past the table's room: a
    // token is at least one byte and a blank, so this many always suffice.
    std::vector<STRING> tokens(cmdline ? strlen(cmdline) / 2 + 1 : 0);
    int count = APPFRAME::SplitCommandLine(cmdline, tokens.data(), (int)tokens.size());
    for (int i = 1; i < count; i++)
        LogOption(tokens[i].Buffer);
    if (count > APP_MAXARGS - 1)
        count = APP_MAXARGS - 1;
    Args[0] = programpath;
    for (int i = 1; i < count; i++)
        Args[i] = tokens[i];
    if (count < 1)
        count = 1;

    STRING candidates[2];
    candidates[0] = PATHS::JoinPath(ProgramDir, "commandline.ini");
    STRING path(programpath);
    if (IEndsWith(path, ".exe"))
        candidates[1] = path.Left(path.StrLen - 4) || "_commandline.ini";

    for (const STRING &file : candidates) {
        if (file.IsNull())
            continue;
        LogPrintf("Trying %s\n", file.Buffer);
        // Text mode, as the C library reads a text file: CR LF and a closing Ctrl+Z; and
        // shared, so a file an editor holds open is still read.
        FILE *f = fopen(file.Buffer, "r");
        if (!f)
            continue;
        std::string text;
        char chunk[4096];
        for (size_t n; (n = fread(chunk, 1, sizeof chunk, f)) > 0;)
            text.append(chunk, n);
        fclose(f);
        ForEachLine(text.data(), (int)text.size(), [this, &count](const char *start, int len) {
            if (len == 0)
                return;
            // A NUL ends the line's text, as it would end any C string.
            STRING arg(std::string(start, (size_t)len).c_str());
            arg.Strip('B', " \t");
            LogOption(arg.Buffer);
            // Arguments beyond the table's room are dropped; a NULL entry always ends it.
            if (count < APP_MAXARGS - 1)
                Args[count++] = arg;
        });
        LogPrintf("Processing %s done\n", file.Buffer);
    }

    for (int i = 0; i < count; i++)
        LogPrintf("Program Argument %d= %s\n", i, Args[i].Buffer);
}

void APP::ChooseLanguage(unsigned long threadlocale)
{
    STRING value = GetArgValue("LANG", 0);
    if (value.IsNull())
        value.Format("%d", (int)(threadlocale & 0x3FF));
    Language = APPFRAME::LanguageNumber(value.Buffer);
}

int APP::StartDelaySeconds()
{
    if (!TestArgValue("STARTDELAY", 0))
        return 0;
    STRING value = GetArgValue("STARTDELAY", 0);
    return (int)ClampedNumber(value.Buffer, 0, INT_MAX / 1000);
}

namespace APPFRAME {

int SplitCommandLine(const char *cmdline, STRING *tokens, int max)
{
    if (!cmdline)
        return 0;
    const char *p = cmdline;
    const char *end = cmdline + strlen(cmdline);
    while (*p == ' ')
        p++;
    while (end > p && end[-1] == ' ')
        end--;

    int count = 0;
    while (p < end && count < max) {
        char stop = ' ';
        if (*p == '"') {
            stop = '"';
            p++;
        }
        const char *q = (const char *)memchr(p, stop, end - p);
        if (!q) {
            if (end > p)
                tokens[count++].Make((int)(end - p), p);
            break;
        }
        tokens[count++].Make((int)(q - p), p);
        p = q + 1;
        while (p < end && *p == ' ')
            p++;
    }
    return count;
}

STRING ApplyBuildDirRule(const STRING &dir)
{
    static const char *const endings[] = {"Debug", "Debug2", "Release", "Release2"};
    if (dir.IsNull())
        return dir;
    STRING probe = dir || PATH_SEPARATOR || ".." || PATH_SEPARATOR || "main.cpp";
    if (!PATHS::IsFile(probe.Buffer))
        return dir;
    for (const char *ending : endings) {
        int n = (int)strlen(ending);
        if (dir.StrLen <= n)
            continue;
        char sep = dir.Buffer[dir.StrLen - n - 1];
        if ((sep == '\\' || sep == '/') && IEndsWith(dir, ending))
            return dir.Left(dir.StrLen - n - 1);
    }
    return dir;
}

int LanguageNumber(const char *value)
{
    static const struct {
        const char *name;
        int number;
    } names[] = {{"GER", LANGUAGE_GERMAN},
                 {"ENGL", LANGUAGE_ENGLISH},
                 {"FRENCH", LANGUAGE_FRENCH},
                 {"HUNGARIAN", LANGUAGE_HUNGARIAN}};
    if (!value)
        return 0;
    for (const auto &n : names) {
        if (StrICmp(value, n.name, 1) == 0)
            return n.number;
    }
    return (int)ClampedNumber(value, INT_MIN, INT_MAX);
}

const char *LanguageLibraryFile(int language)
{
    switch (language) {
    case LANGUAGE_GERMAN:
        return "german.dll";
    case LANGUAGE_FRENCH:
        return "french.dll";
    case LANGUAGE_HUNGARIAN:
        return "hungarian.dll";
    default:
        return "english.dll";
    }
}

}  // namespace APPFRAME
