#include "setup/core/tempnames.h"

#include <gtest/gtest.h>

using namespace TEMPNAMES;

TEST(TempNames, TheExtractorsPatternOnly)
{
    EXPECT_EQ("~unz1234-5.tmp", ExtractorName(1234, 5));
    EXPECT_TRUE(IsExtractorName(ExtractorName(4294967295ul, 4294967295ul).c_str()));
    const char *ours[] = {"~unz1-1.tmp", "~UNZ42-7.TMP", "~unz0-0.Tmp", "~unz4294967295-1.tmp"};
    const char *others[] = {"~unz.tmp",      "~unz1.tmp",        "~unz-1.tmp",      "~unz1-.tmp",
                            "~unz1-1.tmp.bak", "x~unz1-1.tmp",   "~unz1-1.txt",     "~unzip-notes.tmp",
                            "~unz1-1tmp",    "~unz12345678901-1.tmp", "~unz1--1.tmp", "unz1-1.tmp",
                            "",              nullptr};
    for (const char *n : ours)
        EXPECT_TRUE(IsExtractorName(n)) << n;
    for (const char *n : others)
        EXPECT_FALSE(IsExtractorName(n)) << (n ? n : "NULL");
}
