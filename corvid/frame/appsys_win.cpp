// The frame's Windows services that need no program main, so tests can link them:
// the current directory and the language library.
#include <windows.h>

#include <cctype>

#include "corvid/frame/app.h"
#include "corvid/base/arvex.h"
#include "corvid/base/paths.h"

namespace APPFRAME {

BOOL ChangeDirectory(const char *dir)
{
    return dir && SetCurrentDirectoryA(dir);
}

}  // namespace APPFRAME

int APP::LoadLanguageLibrary(const char *programpath, const char *name, const char *version)
{
    STRING appname(name);
    appname.NotNull();
    if (appname.StrLen > 0)
        appname.Buffer[0] = (char)toupper((unsigned char)appname.Buffer[0]);
    Title.Append(" (").Append(appname).Append(" ").Append(NullGuard(version, "version")).Append(")");
    SetAssertCaption(Title.Buffer);

    STRING base = PATHS::JoinPath(APPFRAME::ApplyBuildDirRule(PATHS::DirectoryPart(programpath, TRUE)),
                                  NullGuard(name, "name"));
    for (;;) {
        STRING file = base || APPFRAME::LanguageLibraryFile(Language);
        HMODULE lib = LoadLibraryA(file.Buffer);
        if (lib) {
            hResource = lib;
            return 1;
        }
        if (Language == LANGUAGE_GERMAN || Language == LANGUAGE_FRENCH || Language == LANGUAGE_HUNGARIAN) {
            Language = LANGUAGE_ENGLISH;
            SetAssertLanguage(Language);
            continue;
        }
        STRING text;
        text.Format("DLL not found:\r%s", file.Buffer);
        MessageBoxA(nullptr, text.Buffer, "Arvex Application", MB_ICONERROR);
        ExitProcess(99);
    }
}
