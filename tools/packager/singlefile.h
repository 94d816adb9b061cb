// packager --single-file: one program made of the setup folder. The folder's setup.exe
// is the stub; every other file beside it, with the archives just written, becomes the
// payload behind the stub's image (setup/archive/payload.h has the layout). With
// signing, the stub and the setup*.dll libraries are signed before they are packed, so
// the uninstaller that "CopyToDest" installs carries the signature too, and the whole
// file is signed last.
#pragma once

#include <string>
#include <vector>

#include "signer.h"

struct SINGLEFILEJOB {
    std::string Output;       // NAME.exe
    std::string SetupFolder;  // setup.exe, setup.cfg, the libraries, texts, hooks
    std::string Archives;     // where setup.fil (and custom.fil) are
    SIGNING Signing;
    std::string Config;       // the setup.cfg to pack when not the setup folder's (converted)
};

// Writes the program beside Output and moves it over Output when it is whole. Returns 0,
// or 3 with error set when a file could not be read or written or is not what it must
// be, or 4 when signing failed. notes receives what was left out, for the maker.
int WriteSingleFile(const SINGLEFILEJOB &job, std::vector<std::string> &notes, std::string &summary,
                    std::string &error);
