// Hungarian "a"/"az" by the first sound of the name that follows.
#include <gtest/gtest.h>

#include <string>

#include "setup/core/articles.h"

namespace {
std::string Str(const STRING &s) { return s.IsNull() ? std::string("<null>") : std::string(s.Buffer, s.StrLen); }
}  // namespace

TEST(Articles, FirstSoundOfTheName)
{
    struct {
        const char *Name;
        bool Vowel;
    } cases[] = {
        {"Sample Editor", false}, {"Editor", true},    {"editor", true},       {"\xC9lm\xE9ny", true},  // Élmény
        {"\xD6kosz", true},       {"\xF5rs\xE9g", true}, {"Kiv", false},       {"Yacht", false},
        {"SQL Tool", true},       {"PDF Maker", false}, {"XML", true},         {"NATO", false},
        {"1", true},              {"1.5", true},        {"10", false},         {"100", false},
        {"1000", true},           {"5", true},          {"50", true},          {"500", true},
        {"2", false},             {"0", false},         {"\"Editor\"", true},  {"\x84Pro\x94", false},
        {"", false},              {"&Co", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.Vowel, ARTICLES::StartsWithVowelSound(c.Name) != 0) << c.Name;
}

TEST(Articles, ChosenInTextsAndPlaceHolders)
{
    struct {
        const char *Text, *Placeholder, *Name, *Want;
    } cases[] = {
        {"A(z) $PROGRAM telep\xEDt\xE9se", "$PROGRAM", "Editor", "Az Editor telep\xEDt\xE9se"},
        {"A(z) $PROGRAM telep\xEDt\xE9se", "$PROGRAM", "Sample Editor", "A Sample Editor telep\xEDt\xE9se"},
        {"Folytatja a(z) $PROGRAM elt\xE1vol\xEDt\xE1s\xE1t?", "$PROGRAM", "Arvex",
         "Folytatja az Arvex elt\xE1vol\xEDt\xE1s\xE1t?"},
        {"a(z) $PROG \xE9s a(z) $PROG", "$PROG", "SQL", "az SQL \xE9s az SQL"},
        {"The $PROGRAM setup", "$PROGRAM", "Editor", "The Editor setup"},
        {"Ha(z) $PROGRAM", "$PROGRAM", "Editor", "Ha(z) Editor"},
        {"a(z) $PROGRAM", "$PROGRAM", "", "a "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.Want, Str(ARTICLES::ReplaceName(STRING(c.Text), c.Placeholder, c.Name))) << c.Text;
}

TEST(Articles, FormattedTextAndNullPassThrough)
{
    EXPECT_EQ("Az ABC.TXT m\xE1r l\xE9tezik.", Str(ARTICLES::Choose(STRING("A(z) ABC.TXT m\xE1r l\xE9tezik."))));
    EXPECT_EQ("A readme.txt", Str(ARTICLES::Choose(STRING("A(z) readme.txt"))));
    EXPECT_TRUE(ARTICLES::Choose(STRING()).IsNull());
}
