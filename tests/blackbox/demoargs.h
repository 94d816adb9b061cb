// What the demo programs of the black-box tests share: their result file and how they
// read their arguments.
#pragma once

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corvid/base/strings.h"

// One line appended to result.txt in the current folder, which the test reads.
inline void Result(const char *fmt, ...)
{
    if (FILE *f = fopen("result.txt", "ab")) {
        va_list args;
        va_start(args, fmt);
        vfprintf(f, fmt, args);
        va_end(args);
        fputc('\n', f);
        fclose(f);
    }
}

// "-" stands for no value.
inline const char *Arg(const char *a) { return strcmp(a, "-") == 0 ? nullptr : a; }

// Tests pass line breaks as "\n" in one argument, and bytes of the program's code page
// as "\xHH": Wine turns a command line's non-ASCII bytes into the Unix locale's
// characters, and a test's locale need not exist on the machine.
inline STRING Unescape(const char *text)
{
    STRING out("");
    for (const char *p = text; *p; p++) {
        if (p[0] == '\\' && p[1] == 'n') {
            out.Append("\n", 1);
            p++;
        } else if (p[0] == '\\' && p[1] == 'x' && isxdigit((unsigned char)p[2]) && isxdigit((unsigned char)p[3])) {
            char hex[3] = {p[2], p[3], 0};
            char byte = (char)strtol(hex, nullptr, 16);
            out.Append(&byte, 1);
            p += 3;
        } else {
            out.Append(p, 1);
        }
    }
    return out;
}
