#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "corvid/base/codepage.h"

namespace {

TEST(CodePage, Utf8AndUtf16BothWays)
{
    struct Case {
        const char *utf8;
        const wchar_t *wide;
    };
    const Case cases[] = {
        {"", L""},
        {"plain.txt", L"plain.txt"},
        {"Gr\xc3\xb6\xc3\x9f" "e", L"Gr\u00f6\u00dfe"},
        {"\xe6\x96\x87\xe5\xad\x97", L"\u6587\u5b57"},
        {"\xf0\x9f\x93\x81 folder", L"\xd83d\xdcc1 folder"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(WideText(c.utf8, CODEPAGE_UTF8), c.wide);
        EXPECT_EQ(WideText(c.utf8, strlen(c.utf8), CODEPAGE_UTF8), c.wide);
        EXPECT_EQ(NarrowText(c.wide, CODEPAGE_UTF8), c.utf8);
        EXPECT_EQ(NarrowText(c.wide, wcslen(c.wide), CODEPAGE_UTF8), c.utf8);
    }
}

TEST(CodePage, LengthsAndMissingTexts)
{
    EXPECT_EQ(WideText("abc", 2, CODEPAGE_UTF8), L"ab");
    EXPECT_EQ(WideText(nullptr, 5, CODEPAGE_ANSI), L"");
    EXPECT_EQ(NarrowText(nullptr, 5, CODEPAGE_UTF8), "");
    EXPECT_EQ(NarrowText(L"abc", 1, CODEPAGE_ANSI), "a");
    // A broken sequence becomes the replacement character, the rest survives.
    EXPECT_EQ(WideText("a\xff" "b", CODEPAGE_UTF8), L"a\ufffd" L"b");
}

TEST(CodePage, AnsiFromUtf8)
{
    EXPECT_EQ(AnsiFromUtf8(""), "");
    EXPECT_EQ(AnsiFromUtf8("readme.txt"), "readme.txt");
    if (GetACP() != 1252)
        GTEST_SKIP() << "the cases are written for code page 1252";
    EXPECT_EQ(AnsiFromUtf8("Gr\xc3\xb6\xc3\x9f" "e"), "Gr\xf6\xdf" "e");
    EXPECT_EQ(WideText("Gr\xf6\xdf" "e", CODEPAGE_ANSI), L"Gr\u00f6\u00dfe");
    EXPECT_EQ(NarrowText(L"Gr\u00f6\u00dfe", CODEPAGE_ANSI), "Gr\xf6\xdf" "e");
    // What the code page cannot hold is the default character.
    EXPECT_EQ(AnsiFromUtf8("\xe6\x96\x87"), "?");
}

}  // namespace
