#include "mailparts.h"

#include "corvid/base/strings.h"
#include "corvid/net/crypto.h"

#include <cctype>

namespace {

// Nesting beyond this is not something our own mails do; it only costs stack.
const int MaxDepth = 8;

std::string Lower(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string &s)
{
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return std::string();
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Lines split at LF, each without its CR.
std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        size_t end = nl == std::string::npos ? text.size() : nl;
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        pos = nl == std::string::npos ? text.size() : nl + 1;
    }
    return lines;
}

struct HEADERS {
    std::string ContentType; // the whole value
    std::string Encoding;
    std::string Disposition;
    bool Any = false;
};

// A header line: a name of printable characters without blanks, then ":".
bool IsHeaderLine(const std::string &line)
{
    size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    for (size_t i = 0; i < colon; i++) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        if (c <= ' ' || c >= 127)
            return false;
    }
    return true;
}

// Reads the header block from lines[*at]; *at ends on the first body line. Without a
// header line first, nothing is read and the whole text is body.
HEADERS ReadHeaders(const std::vector<std::string> &lines, size_t *at)
{
    HEADERS h;
    size_t i = *at;
    // A mailbox file's separator line ("From sender date") comes before the headers.
    if (i + 1 < lines.size() && lines[i].compare(0, 5, "From ") == 0 && IsHeaderLine(lines[i + 1]))
        i++;
    if (i >= lines.size() || !IsHeaderLine(lines[i]))
        return h;
    std::string name, value;
    auto flush = [&] {
        if (name == "content-type")
            h.ContentType = Trim(value);
        else if (name == "content-transfer-encoding")
            h.Encoding = Lower(Trim(value));
        else if (name == "content-disposition")
            h.Disposition = Trim(value);
        name.clear();
        value.clear();
    };
    for (; i < lines.size(); i++) {
        const std::string &line = lines[i];
        if (line.empty()) {
            i++;
            break;
        }
        if ((line[0] == ' ' || line[0] == '\t') && !name.empty()) {
            value += " " + Trim(line);
            continue;
        }
        if (!IsHeaderLine(line))
            break;
        flush();
        size_t colon = line.find(':');
        name = Lower(line.substr(0, colon));
        value = line.substr(colon + 1);
        h.Any = true;
    }
    flush();
    *at = i;
    return h;
}

// The value of parameter name in a header value ('boundary="x"' or 'boundary=x').
std::string Parameter(const std::string &value, const std::string &name)
{
    std::string low = Lower(value);
    size_t pos = 0;
    while ((pos = low.find(name, pos)) != std::string::npos) {
        bool starts = pos == 0 || low[pos - 1] == ';' || low[pos - 1] == ' ' || low[pos - 1] == '\t';
        size_t eq = pos + name.size();
        while (eq < low.size() && low[eq] == ' ')
            eq++;
        if (!starts || eq >= low.size() || low[eq] != '=') {
            pos += name.size();
            continue;
        }
        size_t v = eq + 1;
        while (v < value.size() && value[v] == ' ')
            v++;
        if (v < value.size() && value[v] == '"') {
            size_t close = value.find('"', v + 1);
            if (close == std::string::npos)
                close = value.size();
            return value.substr(v + 1, close - v - 1);
        }
        size_t end = value.find_first_of("; \t", v);
        return value.substr(v, end == std::string::npos ? std::string::npos : end - v);
    }
    return std::string();
}

std::string FromBase64(const std::string &text)
{
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (unsigned char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=')
            break;
        else
            continue;
        bits = (bits << 6 | static_cast<unsigned>(v)) & 0xffffff;
        if (++count == 4) {
            out += static_cast<char>(bits >> 16);
            out += static_cast<char>(bits >> 8 & 0xff);
            out += static_cast<char>(bits & 0xff);
            count = 0;
            bits = 0;
        }
    }
    if (count == 2)
        out += static_cast<char>(bits >> 4);
    else if (count == 3) {
        out += static_cast<char>(bits >> 10);
        out += static_cast<char>(bits >> 2 & 0xff);
    }
    return out;
}

std::string FromQuotedPrintable(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] != '=') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\n') {
            i += 1;
            continue;
        }
        if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
            i += 2;
            continue;
        }
        int hi = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        int lo = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) {
            out += '=';
            continue;
        }
        out += static_cast<char>(hi << 4 | lo);
        i += 2;
    }
    return out;
}

std::string Join(const std::vector<std::string> &lines, size_t from, size_t to)
{
    std::string s;
    for (size_t i = from; i < to && i < lines.size(); i++) {
        s += lines[i];
        s += "\r\n";
    }
    return s;
}

void SplitEntity(const std::string &entity, int depth, std::vector<MAILPART> *parts)
{
    std::vector<std::string> lines = Lines(entity);
    size_t body = 0;
    HEADERS h = ReadHeaders(lines, &body);
    std::string type = Lower(Trim(h.ContentType.substr(0, h.ContentType.find(';'))));
    std::string boundary = Parameter(h.ContentType, "boundary");

    if (type.compare(0, 10, "multipart/") == 0 && !boundary.empty() && depth < MaxDepth) {
        std::string open = "--" + boundary, close = open + "--";
        size_t start = std::string::npos;
        bool found = false;
        for (size_t i = body; i < lines.size(); i++) {
            std::string line = lines[i];
            while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
                line.pop_back();
            if (line != open && line != close)
                continue;
            if (start != std::string::npos)
                SplitEntity(Join(lines, start, i), depth + 1, parts);
            found = true;
            start = line == close ? std::string::npos : i + 1;
            if (line == close)
                break;
        }
        if (start != std::string::npos)
            SplitEntity(Join(lines, start, lines.size()), depth + 1, parts);
        if (found)
            return;
    }

    MAILPART part;
    part.ContentType = type;
    part.FileName = Parameter(h.Disposition, "filename");
    if (part.FileName.empty())
        part.FileName = Parameter(h.ContentType, "name");
    std::string raw = h.Any ? Join(lines, body, lines.size()) : entity;
    if (h.Encoding == "base64")
        part.Data = FromBase64(raw);
    else if (h.Encoding == "quoted-printable")
        part.Data = FromQuotedPrintable(raw);
    else
        part.Data = raw;
    parts->push_back(part);
}

int Rank(int result)
{
    switch (result) {
    case ENVELOPE_WRONGKEY:
    case ENVELOPE_BADKEY:
        return 3;
    case ENVELOPE_DAMAGED:
        return 2;
    default:
        return 1;
    }
}

} // namespace

std::vector<MAILPART> SplitMail(const std::string &mail)
{
    std::vector<MAILPART> parts;
    SplitEntity(mail, 0, &parts);
    return parts;
}

OPENRESULT OpenMail(const std::string &mail, const std::string &key)
{
    OPENRESULT best;
    best.Result = ENVELOPE_MISSING;
    bool opened = false;
    for (const MAILPART &part : SplitMail(mail)) {
        STRING plain;
        ENVELOPERESULT r = OpenEnvelope(part.Data.data(), static_cast<int>(part.Data.size()), key.data(),
                                        static_cast<int>(key.size()), &plain);
        std::string from = part.FileName.empty() ? "body" : "attachment " + part.FileName;
        if (r == ENVELOPE_OK) {
            std::string text(plain.Buffer ? plain.Buffer : "", static_cast<size_t>(plain.StrLen));
            if (!opened) {
                best.Result = r;
                best.Text = text;
                best.From = from;
                opened = true;
            } else if (text != best.Text) {
                best.Disagree = true;
            }
        } else if (!opened && Rank(r) > Rank(best.Result)) {
            best.Result = r;
            best.From = from;
        }
    }
    return best;
}
