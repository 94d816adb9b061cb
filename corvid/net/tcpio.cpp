#include "corvid/net/tcpio.h"

#include <cctype>
#include <cstring>

static const struct {
    int Code;
    int Class;
    const char *Text;
} ErrorTable[] = {
    {0, 200, "No Error"},
    {TCPERR_NORESPONSE, 400, "No response"},
    {TCPERR_NOSOCKET, 500, "No TCP/IP socket or service"},
    {TCPERR_HOSTNOTFOUND, 500, "Host not found"},
    {TCPERR_DISCONNECTED, 500, "Remote disconnected"},
    {TCPERR_RECV, 500, "Recv failed"},
    {TCPERR_IOCTL, 500, "Error Ioctl failed"},
    {TCPERR_LISTEN, 500, "Listen failed"},
    {TCPERR_ACCEPT, 500, "Accept failed"},
    {TCPERR_BIND, 500, "Bind failed"},
};

const char *TCP::ErrorText(int code)
{
    for (const auto &e : ErrorTable)
        if (e.Code == code)
            return e.Text;
    return nullptr;
}

int TCP::ErrorClass(int code)
{
    for (const auto &e : ErrorTable)
        if (e.Code == code)
            return e.Class;
    return 599;
}

STRING TCP::MaskCommand(const char *command)
{
    STRING copy(command ? command : "");
    int pos = copy.Pos("PASS ");
    int keylen = 5;
    if (pos < 0 && copy.Pos("IMAP") >= 0) {
        pos = copy.Pos("LOGIN ");
        keylen = 6;
    }
    if (pos >= 0) {
        copy.Truncate(pos + keylen);
        copy.Append("******");
    }
    return copy;
}

STRING TCP::HexDump(const char *tag, const void *data, int length, BOOL secret)
{
    STRING out("");
    if (tag)
        out.Format("TCPIPIO::%s : \n", tag);
    if (secret) {
        out.AppendFormat("    ****** (%d bytes)\n", length);
        return out;
    }
    const unsigned char *p = static_cast<const unsigned char *>(data);
    for (int i = 0; i < length; i++) {
        if (i % 16 == 0)
            out.Append("    ");
        out.AppendFormat("%02x ", p[i]);
        if (i % 16 == 15 || i == length - 1)
            out.Append("\n");
    }
    return out;
}

void TCP::SplitDestination(const char *text, STRING *host, STRING *service)
{
    const char *p = text ? text : "";
    while (*p == ' ' || *p == '*' || *p == ':')
        p++;
    const char *cut = strchr(p, ' ');
    if (!cut)
        cut = strchr(p, ':');
    if (cut) {
        host->Make(static_cast<int>(cut - p), p);
        STRING rest(cut + 1);
        rest.Strip('B', " ");
        *service = rest;
    } else {
        *host = p;
        *service = "23";
    }
    if (service->Buffer && !*service->Buffer)
        *service = "23";
}

void TCP::TidyLine(char *buffer)
{
    size_t n = strlen(buffer);
    if (n > 0 && buffer[n - 1] == '\n')
        buffer[--n] = 0;
    char *w = buffer;
    for (char *r = buffer; *r; r++)
        if (*r != '\r')
            *w++ = *r;
    *w = 0;
}
