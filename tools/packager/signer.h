// Authenticode signing through osslsigncode (Debian's package; on Windows an
// osslsigncode.exe on the search path): a PKCS#12 certificate with its password read
// from a file, SHA-256, and an RFC 3161 time stamp when a server is named.
#pragma once

#include <string>
#include <vector>

struct SIGNING {
    std::string Certificate;   // the .pfx file
    std::string PasswordFile;  // its password, the file's first line
    std::string Timestamp;     // an RFC 3161 server's URL, or empty
    bool Wanted() const { return !Certificate.empty(); }
};

// Signs in into out (both UTF-8 paths). False with what osslsigncode or the system said.
bool SignFile(const SIGNING &s, const std::string &in, const std::string &out, std::string &error);

// Runs program with args (args[0] is the program) and waits; the exit code, or -1 with
// error set when it could not be started.
int RunProgram(const std::vector<std::string> &args, std::string &error);
