// What an SMTP server or a configuration hands the mail sender: reply lines (tidied,
// their number read, a CRAM-MD5 challenge decoded and answered), a destination text
// split into host and service, a command masked for the log.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "corvid/net/email.h"
#include "corvid/net/tcpio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
    char line[256];
    snprintf(line, sizeof line, "%s", text.c_str());
    TCP::TidyLine(line);
    MAIL::ReplyCode(line);
    MAIL::CramMd5Response(line, "user", "password");
    STRING host, service;
    TCP::SplitDestination(text.c_str(), &host, &service);
    TCP::MaskCommand(text.c_str());
    STRING message(text.c_str());
    MAIL::StuffMessage(message);
    MAIL::BodyLines(message);
    return 0;
}
