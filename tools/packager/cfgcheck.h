// The packager's checks of setup.cfg against what ships: unknown keys (with the nearest
// known one), language variants no language library has, files the installer looks for
// in the archives or the setup folder, the uninstall registration's needs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "corvid/base/strings.h"

struct CFGMESSAGE {
    int Line;          // 1-based; 0 for the file as a whole
    bool Error;        // false: a warning
    std::string Text;  // UTF-8
};

struct CFGFACTS {
    // Entry names of both archives, "/" between folders (folders end in "/").
    std::vector<std::string> ArchiveNames;
    // Whether the setup folder holds this file (a path relative to it, "/" between folders).
    std::function<bool(const std::string &)> SetupHas;
    // Language suffixes of the language libraries (".eng", ...); none: unchecked.
    std::vector<std::string> Suffixes;
    // Keys of the maker's own, read by a setup hook.
    std::vector<std::string> OwnKeys;
};

// The messages in line order, file-wide ones first. bytes: setup.cfg as read from disk.
std::vector<CFGMESSAGE> CheckSetupCfg(const STRING &bytes, const CFGFACTS &facts);

// The keys the installer reads.
const std::vector<std::string> &SetupCfgKeys();

// Edits (insert, delete, replace, swap of neighbours) from a to b, ignoring ASCII case.
size_t EditDistance(const std::string &a, const std::string &b);

// The candidate nearest to word when it is near enough to be a likely slip, else "".
std::string NearestOf(const std::string &word, const std::vector<std::string> &candidates);

// A name as the file system compares it: "\" as "/", ASCII case folded; text that is
// not UTF-8 is taken as Windows-1252 (how setup.cfg is written) and converted.
std::string FoldName(const std::string &name);
std::string ToUtf8(const std::string &text);
