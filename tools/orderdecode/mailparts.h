// Takes a received mail apart far enough to reach the order envelope: the header block,
// multipart/mixed parts (nested too), base64 and quoted-printable transfer encodings.
// Input that is not a mail (a saved "order.skf", a pasted body) is one part as it is.
#pragma once

#include <string>
#include <vector>

struct MAILPART {
    std::string ContentType; // lower case, without parameters; "" when not given
    std::string FileName;    // from "filename=" or "name=", "" when not given
    std::string Data;        // decoded
};

// The leaf parts of the mail in their order; never empty for non-empty input.
std::vector<MAILPART> SplitMail(const std::string &mail);

struct OPENRESULT {
    int Result;           // an ENVELOPERESULT
    std::string Text;     // the order text when Result is ENVELOPE_OK
    std::string From;     // which part it came from ("body", "attachment order.skf", ...)
    bool Disagree = false; // two parts decrypted to different texts
};

// Tries every part; the first that opens wins. When none opens, the most telling
// failure is reported (a wrong key before a damaged envelope before none at all).
OPENRESULT OpenMail(const std::string &mail, const std::string &key);
