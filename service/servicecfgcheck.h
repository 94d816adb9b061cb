// The one check of service.cfg, made by service.exe before it uses the file (its
// /CHECK option and every start) and by the packager (--check-service): every key
// service.exe reads, its type, its default and what is wrong with a value.
#pragma once

#include <string>
#include <vector>

#include "corvid/base/strings.h"

struct SERVICEKEY {
    const char *Key;
    const char *Type;     // as the reference names it: "text", "0 or 1", "number 1..60", ...
    const char *Default;  // "(required)" for the keys without one
    const char *Check;    // what the check refuses or warns about
};

// Every key of service.cfg, the five required ones first.
const std::vector<SERVICEKEY> &ServiceCfgKeys();

struct SERVICECFGMESSAGE {
    int Line;            // 1-based; 0 for the file as a whole
    bool Error;          // an error makes service.exe refuse the file; a warning does not
    std::string Text;    // English
    std::string German;  // the same in German, Windows-1252
};

// The messages in line order, file-wide ones last. bytes: service.cfg as read from disk;
// null when the file could not be read.
std::vector<SERVICECFGMESSAGE> CheckServiceCfg(const STRING &bytes);

// Whether any message is an error.
bool ServiceCfgHasError(const std::vector<SERVICECFGMESSAGE> &messages);

// One message as "service.cfg:LINE: error: TEXT" (without LINE for the whole file).
std::string ServiceCfgMessageLine(const std::string &file, const SERVICECFGMESSAGE &m, bool german);
