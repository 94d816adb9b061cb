// Arbitrary bytes as a command line: splitting and every option query stay inside the
// argument table, and a command line without quotes splits exactly at its blanks.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "corvid/base/paths.h"
#include "corvid/frame/app.h"
#include "corvid/base/arvex.h"

namespace {

void Quiet(const char *, const char *, int, const char *) {}

void Check(bool ok, const char *what)
{
    if (!ok) {
        fprintf(stderr, "args_fuzz: %s\n", what);
        abort();
    }
}

std::vector<std::string> BlankWords(const std::string &text)
{
    std::vector<std::string> words;
    size_t p = 0;
    while (p < text.size()) {
        while (p < text.size() && text[p] == ' ')
            p++;
        size_t q = text.find(' ', p);
        if (q == std::string::npos)
            q = text.size();
        if (q > p)
            words.push_back(text.substr(p, q - p));
        p = q;
    }
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetAssertHook(&Quiet);
    // The command line ends at the first NUL, as the system hands it over.
    std::string cmdline(reinterpret_cast<const char *>(data), strnlen(reinterpret_cast<const char *>(data), size));

    const int max = APP_MAXARGS - 1;
    STRING tokens[APP_MAXARGS];
    int count = APPFRAME::SplitCommandLine(cmdline.c_str(), tokens, max);
    Check(count >= 0 && count <= max, "token count outside the table");
    size_t total = 0;
    for (int i = 0; i < count; i++) {
        Check(!tokens[i].IsNull(), "NULL token");
        Check(tokens[i].StrLen >= 0 && (size_t)tokens[i].StrLen <= cmdline.size(), "token longer than the line");
        Check(strlen(tokens[i].Buffer) <= (size_t)tokens[i].StrLen, "token not terminated");
        total += (size_t)tokens[i].StrLen;
    }
    Check(total <= cmdline.size(), "tokens longer than the line");
    for (int i = count; i < APP_MAXARGS; i++)
        Check(tokens[i].IsNull(), "token written past the count");
    if (cmdline.find('"') == std::string::npos) {
        std::vector<std::string> words = BlankWords(cmdline);
        Check((size_t)count == std::min(words.size(), (size_t)max), "blank split differs");
        for (int i = 0; i < count; i++)
            Check(words[i] == std::string(tokens[i].Buffer, (size_t)tokens[i].StrLen), "blank split word differs");
    }

    // The table as the frame builds it: the program path, the tokens after the first.
    APP app;
    app.Args[0] = "C:\\prog\\prog.exe";
    for (int i = 1; i < count; i++)
        app.Args[i] = tokens[i];
    int args = app.ArgCount();
    Check(args == (count > 1 ? count : 1), "argument count");

    std::vector<std::string> names = {"LANG", "STARTDELAY", "CFG", "", "L"};
    for (int i = 1; i < count && names.size() < 16; i++) {
        if (tokens[i].Buffer[0] == '/' || tokens[i].Buffer[0] == '-')
            names.push_back(tokens[i].Buffer + 1);
    }
    for (size_t k = 0; k < names.size(); k++) {
        const char *name = names[k].c_str();
        int has = app.TestArg(name);
        Check(has == 0 || has == 1, "TestArg result");
        if (k >= 5)
            Check(has == 1, "TestArg misses an option given");
        for (int n = 0; n < 3; n++) {
            int present = app.TestArgValue(name, n);
            Check(present == 0 || present == 1, "TestArgValue result");
            STRING value = app.GetArgValue(name, n);
            if (!present)
                Check(value.IsNull(), "GetArgValue found what TestArgValue did not");
            if (!value.IsNull())
                Check(strlen(value.Buffer) <= cmdline.size(), "value longer than the line");
        }
        Check(APPFRAME::LanguageLibraryFile(APPFRAME::LanguageNumber(name)) != nullptr, "library name");
        STRING dir = PATHS::DirectoryPart(name, TRUE);
        Check(!dir.IsNull() && (size_t)dir.StrLen <= std::max(names[k].size(), (size_t)1), "directory part");
    }

    app.ChooseLanguage(size ? data[0] : 0);
    int delay = app.StartDelaySeconds();
    Check(delay >= 0 && delay <= INT_MAX / 1000, "start delay outside its range");
    return 0;
}
