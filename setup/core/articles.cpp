#include "setup/core/articles.h"

#include <cstring>
#include <string>

namespace {

// Vowel letters, plain and with the accents of code pages 1250 and 1252.
bool IsVowel(unsigned char c)
{
    static const char plain[] = "aeiouAEIOU";
    if (c < 0x80)
        return c && strchr(plain, c);
    static const unsigned char accented[] = {0xE1, 0xE9, 0xED, 0xF3, 0xF6, 0xF5, 0xFA, 0xFC, 0xFB, 0xE0, 0xE8, 0xF2,
                                             0xF9, 0xE2, 0xEA, 0xEE, 0xF4, 0xC1, 0xC9, 0xCD, 0xD3, 0xD6, 0xD5, 0xDA,
                                             0xDC, 0xDB, 0xC0, 0xC8, 0xD2, 0xD9, 0xC2, 0xCA, 0xCE, 0xD4};
    return memchr(accented, c, sizeof accented) != nullptr;
}

bool IsUpperAscii(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || IsUpperAscii(c) || c >= 0xC0; }

// A number is spoken from its highest digit: 1 "egy", 1000 "ezer", 1000000 "egymillió"
// and every 5 ("öt", "ötven", "ötszáz") begin with a vowel; 10 "tíz", 100 "száz" do not.
bool NumberStartsWithVowel(const unsigned char *p)
{
    size_t digits = 0;
    while (p[digits] >= '0' && p[digits] <= '9')
        digits++;
    return p[0] == '5' || (p[0] == '1' && digits % 3 == 1);
}

// A word of capitals without a vowel is spelt out: "SQL" is "es-kú-el". Letters whose
// Hungarian names begin with a vowel: A E F I L M N O R S U X Y.
bool SpeltStartsWithVowel(const unsigned char *p)
{
    size_t n = 0;
    bool vowel = false;
    while (IsLetter(p[n])) {
        if (!IsUpperAscii(p[n]))
            return false;
        vowel = vowel || IsVowel(p[n]);
        n++;
    }
    if (n < 2 || vowel)
        return false;
    return strchr("AEFILMNORSUXY", p[0]) != nullptr;
}

}  // namespace

namespace ARTICLES {

BOOL StartsWithVowelSound(const char *text)
{
    const unsigned char *p = (const unsigned char *)(text ? text : "");
    // Quotation marks and brackets are not spoken.
    while (*p && strchr("\"'([{\x84\x93\x94\xAB\xBB", *p))
        p++;
    if (*p >= '0' && *p <= '9')
        return NumberStartsWithVowel(p);
    if (IsVowel(*p))
        return TRUE;
    return SpeltStartsWithVowel(p);
}

STRING Choose(const STRING &text)
{
    if (text.IsNull() || !strstr(text.Buffer, "(z) "))
        return text;
    std::string out;
    const char *s = text.Buffer;
    const char *end = s + text.StrLen;
    for (const char *p = s; p < end;) {
        bool word_start = p == s || !IsLetter((unsigned char)p[-1]);
        if (word_start && (*p == 'a' || *p == 'A') && end - p >= 5 && memcmp(p + 1, "(z) ", 4) == 0) {
            out += *p;
            if (StartsWithVowelSound(p + 5))
                out += 'z';
            out += ' ';
            p += 5;
            continue;
        }
        out += *p++;
    }
    return STRING(out.c_str());
}

STRING ReplaceName(const STRING &text, const char *placeholder, const char *name)
{
    STRING t(text);
    if (t.IsNull())
        return t;
    t.Replace(placeholder, name ? name : "", 1);
    return Choose(t);
}

}  // namespace ARTICLES
