// Every key a maker writes into setup.cfg, order.cfg and a distributor file: one row
// each, with its kind, default, meaning, example and the packager's check. The checks,
// the reference pages under docs/ and their test all read this one table; a new key is
// a new row (and, for a new kind of value, a new row of KINDS in keytable.cpp).
#pragma once

#include <string>
#include <vector>

enum CFGFILE { CFG_SETUP, CFG_ORDER, CFG_DISTRIBUTOR };

// What a value holds; each kind has its own check (keytable.cpp, KINDS).
enum KEYKIND {
    KIND_TEXT,         // any text; "\n" and the other escapes are meant
    KIND_NUMBER,       // a decimal number, within Allowed ("0..5") when given
    KIND_CHOICE,       // one of Allowed ("0|1"), without regard to case
    KIND_FILE,         // a file name relative to the folder the key speaks of
    KIND_FILES,        // "|" list of file names
    KIND_ASKFILES,     // "|" list of file name, optionally ";" and a description
    KIND_FOLDER,       // a folder
    KIND_REGKEY,       // the name of one registry key
    KIND_SHORTCUTS,    // "|" list of name;target;arguments;icon
    KIND_MAILSERVER,   // address ";" server
    KIND_MAILDESK,     // address "|" server
    KIND_URL,          // a web address
    KIND_DATE,         // a day written 2026-06-30
    KIND_HELP,         // help file "|" topic number
    KIND_DISTRIBUTORS, // "|" list of file ";" display name
    KIND_PRICE,        // unit price "|" whole shipping charge, or "*"
    KIND_RULES,        // "|" list of rule clauses, or "*"
    KIND_ARTNO,        // an article number, or "*"
};

enum KEYFLAGS {
    KEY_REQUIRED = 1,     // missing or empty: an error
    KEY_EXPECTED = 2,     // missing: a warning
    KEY_NUMBERED = 4,     // one key per product line: Name0 … Name5
    KEY_NOT_SHIPPED = 8,  // customer data: a warning when a maker ships it filled in
};

struct KEYROW {
    CFGFILE File;
    const char *Name;
    KEYKIND Kind;
    unsigned Flags;
    const char *Allowed;   // KIND_NUMBER: "low..high"; KIND_CHOICE: "a|b"; else ""
    const char *Default;   // what the program takes when the key is missing
    const char *Meaning;
    const char *Example;   // a value, as written in the file
    const char *Checks;    // checks of this key beyond its kind's (the code names them too)
};

struct KINDROW {
    KEYKIND Kind;
    const char *Name;      // as the reference shows it
    const char *Checks;    // what the packager checks of every value of this kind
    bool HoldsPath;        // a single "\" between names is refused
};

// The rows of one file, in the order of its reference page.
std::vector<const KEYROW *> KeysOf(CFGFILE file);
const KINDROW &KindOf(KEYKIND kind);

// The row of a key (numbered keys by their number: "Price3"), or nullptr. line: the
// product line of a numbered key, -1 otherwise.
const KEYROW *FindKey(CFGFILE file, const std::string &name, int *line = nullptr);

// Every key name of the file, numbered keys spelt out (for suggestions).
std::vector<std::string> KeyNames(CFGFILE file);

// The file's name as messages and the reference show it ("setup.cfg", ...).
const char *FileTitle(CFGFILE file);

// The reference of the file's keys in Markdown, the part of docs/*.md between the
// marker lines.
std::string KeyReference(CFGFILE file);
