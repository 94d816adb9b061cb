// The language numbers the programs know by name: the primary language identifiers of
// Windows. Any other number (from the thread locale or the LANG option) passes through.
#pragma once

enum LANGUAGENUMBER {
    LANGUAGE_GERMAN = 7,
    LANGUAGE_ENGLISH = 9,
    LANGUAGE_FRENCH = 12,
    LANGUAGE_HUNGARIAN = 14,
};
