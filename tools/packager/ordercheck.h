// The packager's checks of an order form's folder: order.cfg and every distributor
// file it lists, each line against the key table (cfgtext), then what ties them
// together: the distributor list, the files it names, the product lines.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cfgtext.h"

struct ORDERFACTS {
    // A file beside order.cfg by its name as written; false when there is none.
    std::function<bool(const std::string &name, STRING &bytes)> Read;
    std::vector<std::string> Suffixes;
    bool Utf8 = false;
};

struct ORDERFILE {
    std::string Name;  // "order.cfg" or the distributor file's name as order.cfg writes it
    std::vector<CFGMESSAGE> Messages;
    std::string Ansi;  // the file as it goes beside setup.exe
    bool Found = false;
};

// order.cfg first, then each distributor file once, in the order of the list.
std::vector<ORDERFILE> CheckOrderFolder(const ORDERFACTS &facts);
