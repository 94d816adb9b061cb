// The configuration files as setup reads them, line by line, for the packager's checks:
// keys against the key table (with the nearest known one), language variants, escapes,
// the code page, and each value against its kind. What is particular to one file
// (files that must ship, the distributor list) is left to cfgcheck and ordercheck.
#pragma once

#include <string>
#include <vector>

#include "corvid/base/strings.h"
#include "keytable.h"

struct CFGMESSAGE {
    int Line;          // 1-based; 0 for the file as a whole
    bool Error;        // false: a warning
    std::string Text;  // UTF-8
};

struct CFGLINE {
    int Number = 0;
    std::string Key;         // as written
    std::string Base;        // without its language suffix
    std::string Raw;         // the value as written
    std::string Value;       // the value as setup decodes it
    const KEYROW *Row = nullptr;
    int ProductLine = -1;    // numbered keys: 0 … 5
    bool Broken = false;     // reported already: setup would not read it as meant
};

struct CFGREADING {
    CFGFILE File = CFG_SETUP;
    std::vector<std::string> Suffixes;  // of the language libraries; none: unchecked
    std::vector<std::string> OwnKeys;   // keys of the maker's own (setup hooks)
    bool Utf8 = false;                  // the file is UTF-8, converted on the way in
};

// Reads bytes (the file as on disk) and checks every line on its own; lines, messages.
struct CFGTEXT {
    std::vector<CFGLINE> Lines;
    std::vector<CFGMESSAGE> Messages;
    std::string Ansi;  // the file converted to Windows-1252 (the bytes as given unless Utf8)

    void Read(const STRING &bytes, const CFGREADING &how);
    void Say(int line, bool error, const std::string &text) { Messages.push_back({line, error, text}); }
    // The lines of a key and of its language variants, in file order.
    std::vector<const CFGLINE *> Of(const std::string &base) const;
    void SortMessages();
};

// Windows-1252 bytes for valid UTF-8 text; false (and the first offending character in
// problem) when the text is not UTF-8 or holds a character the code page lacks.
bool Utf8ToAnsi(const std::string &utf8, std::string &ansi, std::string &problem);
bool IsUtf8(const std::string &s);

std::string Lower(const std::string &s);
bool IEquals(const std::string &a, const std::string &b);
// A value for a message: UTF-8, control characters as escapes.
std::string Quote(const std::string &s);
std::string Str(const STRING &s);
// Non-empty fields of a list.
std::vector<std::string> Fields(const std::string &list, const char *separator);
std::string Field(const std::string &entry, int n, const char *separator);
bool IsNumber(const std::string &s);
bool IsWebAddress(const std::string &target);

// Edits (insert, delete, replace, swap of neighbours) from a to b, ignoring ASCII case.
size_t EditDistance(const std::string &a, const std::string &b);

// The candidate nearest to word when it is near enough to be a likely slip, else "".
std::string NearestOf(const std::string &word, const std::vector<std::string> &candidates);

// A name as the file system compares it: "\" as "/", ASCII case folded; text that is
// not UTF-8 is taken as Windows-1252 (how setup.cfg is written) and converted.
std::string FoldName(const std::string &name);
std::string ToUtf8(const std::string &text);
std::string AnsiToUtf8(const std::string &text);
