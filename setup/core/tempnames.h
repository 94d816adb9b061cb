// The names of the extractor's temporary files, "~unz<process id>-<number>.tmp": each
// file is written under such a name beside its target and moved over it once checked.
// A killed installation leaves them behind; the next installation into the folder and
// the removal clear them, recognising them by this pattern only.
#pragma once
#include <string>

namespace TEMPNAMES {

std::string ExtractorName(unsigned long pid, unsigned long number);

// TRUE when name (a file name without folder) has exactly the extractor's pattern:
// "~unz", digits, "-", digits, ".tmp" (the letters in any case).
bool IsExtractorName(const char *name);

}  // namespace TEMPNAMES
