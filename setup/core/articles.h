// Hungarian articles chosen at run time: "a(z)" before a name becomes "a" or "az" by the
// first sound of the name that follows ("a Sample Editor", "az Editor", "az 5.0",
// "az SQL Tool"). Texts without "a(z)" (every other language) pass unchanged.
#pragma once
#include "corvid/base/strings.h"

namespace ARTICLES {
// TRUE when the word at text is spoken with a vowel first (text in code page 1250 or 1252).
BOOL StartsWithVowelSound(const char *text);
// Every "a(z) " and "A(z) " of text, decided by the word after it.
STRING Choose(const STRING &text);
// placeholder replaced by name everywhere in text, then the articles chosen.
STRING ReplaceName(const STRING &text, const char *placeholder, const char *name);
}  // namespace ARTICLES
