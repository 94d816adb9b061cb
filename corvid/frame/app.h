// The application frame: the process-wide APP object, the argument table built from
// the command line and commandline.ini, the language choice and the language library.
#pragma once

#include "corvid/base/languages.h"
#include "corvid/base/strings.h"

#define APP_MAXARGS 128

class APP {
public:
    void *hInstance;      // HINSTANCE of the program
    void *hResource;      // module that dialogs, icons and texts come from
    int Language;         // a LANGUAGENUMBER, or the locale's
    STRING Title;         // caption of the frame's own message boxes
    STRING ProgramDir;    // program directory after the build-directory rule
    STRING Args[APP_MAXARGS];

    APP();

    int ArgCount() const;
    int TestArg(const char *name);
    int TestArgValue(const char *name, int n);
    STRING GetArgValue(const char *name, int n);

    // Start of the process, in the frame's order: program directory (made current),
    // command-line tokens, then the commandline.ini files; logging options act at once.
    void BuildArguments(const char *cmdline, const char *programpath);
    // Language from the option LANG, else from the thread locale's primary language.
    void ChooseLanguage(unsigned long threadlocale);
    // Seconds of the STARTDELAY option; 0 when absent, empty, negative or not a number.
    int StartDelaySeconds();

#ifdef _WIN32
    static int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR cmdline, int show);
    // Loads "<dir>\<name><language>.dll"; does not return when no library can be loaded.
    int LoadLanguageLibrary(const char *programpath, const char *name, const char *version);
#endif
};

extern APP App;

// The program's main routine, supplied by each program.
int ProgramMain(int argc, char **argv);

// Pieces of the frame that need no Windows API.
namespace APPFRAME {
// Splits a command line by the frame's rules (blanks only, double quotes group).
int SplitCommandLine(const char *cmdline, STRING *tokens, int max);
// Cuts a trailing "\Debug", "\Debug2", "\Release" or "\Release2" when dir\..\main.cpp exists.
STRING ApplyBuildDirRule(const STRING &dir);
// "GER", "ENGL", "FRENCH", "HUNGARIAN" (any case) -> its LANGUAGENUMBER, else the
// number the text reads.
int LanguageNumber(const char *value);
// "german.dll", "french.dll", "hungarian.dll" for German, French, Hungarian; "english.dll" otherwise.
const char *LanguageLibraryFile(int language);
// Platform side: makes dir the current directory.
BOOL ChangeDirectory(const char *dir);
}  // namespace APPFRAME
