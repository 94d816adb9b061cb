// A program started through the application frame that writes down what the frame
// gave it: the argument table, language, directories, and on request the language
// library and a failed assertion. The script frame_test.sh checks the file.
#include <windows.h>

#include <cstdio>
#include <string>

#include "corvid/frame/app.h"
#include "corvid/base/arvex.h"
#include "corvid/base/sysinfo.h"

int ProgramMain(int argc, char **argv)
{
    FILE *out = fopen("frameprobe.out", "wb");
    if (!out)
        return 3;
    fprintf(out, "argc=%d\n", argc);
    for (int i = 0; i < argc; i++)
        fprintf(out, "argv[%d]=%s\n", i, argv[i]);
    char cwd[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof(cwd), cwd);
    fprintf(out, "language=%d\nprogramdir=%s\ncwd=%s\n", App.Language, App.ProgramDir.Buffer, cwd);
    fflush(out);
    LogPrintf("frameprobe main\n");

    if (App.TestArg("LOADLANG")) {
        App.LoadLanguageLibrary(argv[0], "frameprobe", "1.00");
        char text[256] = "";
        std::string lib = ModulePath(App.hResource);
        LoadStringA((HMODULE)App.hResource, 10001, text, sizeof(text));
        fprintf(out, "title=%s\nlanguage=%d\nlibrary=%s\nstring=%s\n", App.Title.Buffer, App.Language, lib.c_str(),
                text);
        fflush(out);
    }
    if (App.TestArg("FAILASSERT")) {
        SetLastError(0);
        int rc = ARVEX_ASSERT(argc < 0, "probe info");
        fprintf(out, "assert=%d\n", rc);
    }
    fprintf(out, "end\n");
    fclose(out);
    return 7;
}
