#include "setup/core/tempnames.h"

#include <cstring>

namespace TEMPNAMES {

std::string ExtractorName(unsigned long pid, unsigned long number)
{
    return "~unz" + std::to_string(pid) + "-" + std::to_string(number) + ".tmp";
}

static bool SameLetters(const char *text, const char *lower, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != lower[i])
            return false;
    }
    return true;
}

// Digits from p on: at least one, at most ten (an unsigned 32-bit number).
static const char *Digits(const char *p)
{
    const char *start = p;
    while (*p >= '0' && *p <= '9')
        p++;
    return p > start && p - start <= 10 ? p : nullptr;
}

bool IsExtractorName(const char *name)
{
    if (!name || strlen(name) < 4 || !SameLetters(name, "~unz", 4))
        return false;
    const char *p = Digits(name + 4);
    if (!p || *p != '-')
        return false;
    p = Digits(p + 1);
    return p && strlen(p) == 4 && SameLetters(p, ".tmp", 4);
}

}  // namespace TEMPNAMES
