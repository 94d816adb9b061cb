// The packager's checks of setup.cfg against what ships: every line against the key
// table (cfgtext), then files the installer looks for in the archives or the setup
// folder, the licence texts, the destination, the desktop entry and the uninstall
// registration's needs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cfgtext.h"

struct CFGFACTS {
    // Entry names of both archives, "/" between folders (folders end in "/").
    std::vector<std::string> ArchiveNames;
    // Whether the setup folder holds this file (a path relative to it, "/" between folders).
    std::function<bool(const std::string &)> SetupHas;
    // Language suffixes of the language libraries (".eng", ...); none: unchecked.
    std::vector<std::string> Suffixes;
    // Keys of the maker's own, read by a setup hook.
    std::vector<std::string> OwnKeys;
    // setup.cfg is UTF-8 and is converted to Windows-1252 on its way into the setup folder.
    bool Utf8 = false;
};

// The messages in line order, file-wide ones first. bytes: setup.cfg as read from disk.
// ansi, when given: the file as it goes into the setup folder.
std::vector<CFGMESSAGE> CheckSetupCfg(const STRING &bytes, const CFGFACTS &facts, std::string *ansi = nullptr);

// The keys the installer reads.
std::vector<std::string> SetupCfgKeys();
