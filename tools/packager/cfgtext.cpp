#include "cfgtext.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "corvid/base/dynarray.h"
#include "corvid/base/stringarray.h"

namespace {

// Windows-1252's 0x80..0x9F; the rest of its upper half is Latin-1.
const unsigned short CP1252[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                   0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int HexOf(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// The value as the loader decodes it, without its reports: a bad escape drops the "\".
std::string Decode(const std::string &raw)
{
    if (raw.size() >= 5 && raw.compare(0, 3, "={{") == 0 && raw.compare(raw.size() - 2, 2, "}}") == 0)
        return raw;
    std::string out;
    for (size_t i = 0; i < raw.size(); i++) {
        if (raw[i] != '\\' || i + 1 >= raw.size()) {
            if (raw[i] != '\\')
                out += raw[i];
            continue;
        }
        char e = raw[++i];
        switch (e) {
        case '0': out += '\0'; break;
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'z': out += static_cast<char>(26); break;
        case 'x':
            if (i + 2 < raw.size() + 0 && IsHex(raw[i + 1]) && IsHex(raw[i + 2])) {
                out += static_cast<char>(HexOf(raw[i + 1]) * 16 + HexOf(raw[i + 2]));
                i += 2;
            }
            break;
        default: out += e; break;
        }
    }
    return out;
}

// The first "\" that the loader reads wrongly for this kind of value: unknown escapes
// always (setup reports a broken condition and drops the "\"); in names also the escapes
// that make control characters.
std::string EscapeProblem(const std::string &raw, bool path)
{
    if (raw.compare(0, 1, "=") == 0 && raw.size() >= 5 && raw.compare(0, 3, "={{") == 0)
        return "";
    for (size_t i = 0; i < raw.size(); i++) {
        if (raw[i] != '\\')
            continue;
        if (i + 1 >= raw.size())
            return "a single \"\\\" at the end is dropped, with an internal error box in setup; write \"\\\\\"";
        char e = raw[++i];
        std::string seen = "\"\\" + std::string(1, e) + "\"";
        if (e == '\\')
            continue;
        if (e == 'x') {
            bool hex = i + 2 < raw.size() + 0 && IsHex(raw[i + 1]) && IsHex(raw[i + 2]);
            if (!hex)
                return seen + " is an escape without two hexadecimal digits (setup shows an internal error box); write \"\\\\\" for a \"\\\"";
            if (path && HexOf(raw[i + 1]) * 16 + HexOf(raw[i + 2]) < 0x20)
                return "\"\\x" + raw.substr(i + 1, 2) + "\" makes a control character in a name; write \"\\\\\" between names";
            i += 2;
            continue;
        }
        if (std::string("0nrtz").find(e) != std::string::npos) {
            if (path)
                return "a single \"\\\" between names: " + seen + " reads as " +
                       (e == 'n' ? "a line end" : e == 'r' ? "a carriage return" : e == 't' ? "a tab" : "a control character") +
                       "; write \"\\\\\" between names";
            continue;
        }
        return "a single \"\\\" before \"" + std::string(1, e) +
               "\" is no escape: setup shows an internal error box and drops the \"\\\"; write \"\\\\\"" +
               (path ? " between names" : "");
    }
    return "";
}

bool IsDate(const std::string &s)
{
    if (s.size() != 10 || s[4] != '-' || s[7] != '-')
        return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (s[i] < '0' || s[i] > '9')
            return false;
    int y = atoi(s.substr(0, 4).c_str()), m = atoi(s.substr(5, 2).c_str()), d = atoi(s.substr(8, 2).c_str());
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1 || d > days[m - 1])
        return false;
    return !(m == 2 && d == 29 && !(y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)));
}

bool IsPrice(const std::string &s)
{
    size_t dot = s.find('.');
    std::string whole = s.substr(0, dot), part = dot == std::string::npos ? "" : s.substr(dot + 1);
    auto digits = [](const std::string &t) { return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }); };
    return !whole.empty() && digits(whole) && digits(part) && (dot == std::string::npos || !part.empty());
}

bool IsLine(const std::string &s) { return s.size() == 1 && s[0] >= '0' && s[0] <= '5'; }

// What is wrong with one rule clause of product line own, or "".
std::string RuleProblem(const std::string &clause, int own, bool &selfref)
{
    char kind = clause[0];
    std::string rest = clause.substr(1);
    switch (kind) {
    case '*':
        return "";
    case 'D': {
        size_t plain = clause.find_first_not_of('D');
        std::vector<std::string> lines = Fields(plain == std::string::npos ? "" : clause.substr(plain), ";");
        if (lines.empty())
            return "D needs the product lines, \";\" between them (D1;2)";
        for (const std::string &l : lines) {
            if (!IsLine(l))
                return "D: \"" + l + "\" is no product line 0 to 5";
            selfref = selfref || atoi(l.c_str()) == own;
        }
        return "";
    }
    case 'I':
    case 'X':
        if (!IsLine(rest))
            return std::string(1, kind) + " needs one product line 0 to 5 (" + std::string(1, kind) + "1); setup reads \"" +
                   rest + "\" as line " + std::to_string(atoi(rest.c_str())) +
                   (kind == 'I' && rest.find(';') != std::string::npos ? " (for one of several lines, write D" + rest + ")" : "");
        selfref = atoi(rest.c_str()) == own;
        return "";
    case 'S':
    case 'U':
        return rest.empty() ? "" : std::string(1, kind) + " takes nothing after it; \"" + rest + "\" is ignored";
    case 'T':
        return IsDate(rest) ? "" : "T needs a date written 2026-06-30; setup ignores \"" + clause + "\"";
    default:
        return std::string("unknown clause kind \"") + kind + "\" (D, I, X, S, T, U or *): setup shows an internal error box and ignores it";
    }
}

}  // namespace

std::string Lower(const std::string &s)
{
    std::string out = s;
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool IEquals(const std::string &a, const std::string &b) { return Lower(a) == Lower(b); }

bool IEndsWith(const std::string &s, const std::string &end)
{
    return s.size() >= end.size() && IEquals(s.substr(s.size() - end.size()), end);
}

bool IsUtf8(const std::string &s)
{
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 && c >= 0xC2 ? 1 : (c & 0xF0) == 0xE0 ? 2
                 : (c & 0xF8) == 0xF0 && c <= 0xF4 ? 3 : 99;
        if (n == 99 || i + n >= s.size() + (n ? 0 : 1))
            return false;
        for (size_t k = 1; k <= n; k++)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n + 1;
    }
    return true;
}

bool Utf8ToAnsi(const std::string &utf8, std::string &ansi, std::string &problem)
{
    ansi.clear();
    if (!IsUtf8(utf8)) {
        problem = "is not UTF-8";
        return false;
    }
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        unsigned code = n == 1 ? c : c & (0xFF >> (n + 1));
        for (size_t k = 1; k < n; k++)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        int byte = -1;
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
            byte = static_cast<int>(code);
        for (int k = 0; k < 32 && byte < 0; k++)
            if (CP1252[k] == code && code != 0xFFFD)
                byte = 0x80 + k;
        if (byte < 0) {
            char hex[16];
            snprintf(hex, sizeof hex, "U+%04X", code);
            problem = "holds \"" + utf8.substr(i, n) + "\" (" + hex + "), which Windows-1252 has not";
            return false;
        }
        ansi += static_cast<char>(byte);
        i += n;
    }
    return true;
}

std::string ToUtf8(const std::string &text) { return IsUtf8(text) ? text : AnsiToUtf8(text); }

std::string AnsiToUtf8(const std::string &text)
{
    std::string out;
    for (char ch : text) {
        unsigned c = static_cast<unsigned char>(ch);
        if (c >= 0x80 && c < 0xA0)
            c = CP1252[c - 0x80];
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string FoldName(const std::string &name)
{
    std::string out = Lower(ToUtf8(name));
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

// Control characters come from a single "\" before a letter, which the loader reads as
// an escape ("data\notes.txt" holds a line end): shown as escapes.
std::string Quote(const std::string &s)
{
    std::string out = "\"";
    for (char c : ToUtf8(s)) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02x", u);
            out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\t' ? "\\t" : hex;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string Str(const STRING &s) { return s.IsNull() ? std::string() : std::string(s.Buffer, static_cast<size_t>(s.StrLen)); }

std::vector<std::string> Fields(const std::string &list, const char *separator)
{
    std::vector<std::string> out;
    STRING text;
    text.Make(static_cast<int>(list.size()), list.data());
    for (int i = 0;; i++) {
        STRING field = text.Token(i, separator);
        if (field.IsNull())
            break;
        if (field.StrLen > 0)
            out.push_back(Str(field));
    }
    return out;
}

std::string Field(const std::string &entry, int n, const char *separator)
{
    STRING text;
    text.Make(static_cast<int>(entry.size()), entry.data());
    return Str(text.Token(n, separator));
}

bool IsNumber(const std::string &s)
{
    auto digits = [](std::string::const_iterator a, std::string::const_iterator b) {
        return std::all_of(a, b, [](char c) { return c >= '0' && c <= '9'; });
    };
    return s.empty() || digits(s.begin(), s.end()) || (s[0] == '-' && s.size() > 1 && digits(s.begin() + 1, s.end()));
}

bool IsWebAddress(const std::string &target)
{
    return IEquals(target.substr(0, 7), "http://") || IEquals(target.substr(0, 8), "https://");
}

size_t EditDistance(const std::string &a, const std::string &b)
{
    std::string x = Lower(a), y = Lower(b);
    std::vector<std::vector<size_t>> d(x.size() + 1, std::vector<size_t>(y.size() + 1));
    for (size_t i = 0; i <= x.size(); i++)
        d[i][0] = i;
    for (size_t j = 0; j <= y.size(); j++)
        d[0][j] = j;
    for (size_t i = 1; i <= x.size(); i++)
        for (size_t j = 1; j <= y.size(); j++) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (x[i - 1] != y[j - 1])});
            if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[x.size()][y.size()];
}

std::string NearestOf(const std::string &word, const std::vector<std::string> &candidates)
{
    std::string best;
    size_t bestdistance = 0;
    for (const std::string &c : candidates) {
        // Lengths further apart than any suggestion allows need no table.
        size_t gap = word.size() > c.size() ? word.size() - c.size() : c.size() - word.size();
        if (gap > std::max<size_t>(2, c.size() / 3))
            continue;
        size_t d = EditDistance(word, c);
        if (best.empty() || d < bestdistance) {
            best = c;
            bestdistance = d;
        }
    }
    size_t room = std::max<size_t>(2, std::min(word.size(), best.size()) / 3);
    return !best.empty() && bestdistance <= room ? best : std::string();
}

namespace {

class READER {
public:
    READER(CFGTEXT &t, const CFGREADING &h) : text(t), how(h)
    {
        known = KeyNames(how.File);
        known.insert(known.end(), how.OwnKeys.begin(), how.OwnKeys.end());
    }
    void Run(const STRING &bytes);

private:
    void Say(int line, bool error, const std::string &s) { text.Say(line, error, s); }
    bool Known(const std::string &k) const
    {
        return std::any_of(known.begin(), known.end(), [&](const std::string &x) { return IEquals(x, k); });
    }
    bool Encode(std::string &line, int number);
    bool SplitKey(CFGLINE &l);
    bool CheckValue(const CFGLINE &l);
    void CheckPresence();

    CFGTEXT &text;
    const CFGREADING &how;
    std::vector<std::string> known;
};

// The line in Windows-1252; false when it cannot be converted. UTF-8 where setup reads
// Windows-1252 is reported, and the line checked as it is.
bool READER::Encode(std::string &line, int number)
{
    bool ascii = std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        return true;
    if (how.Utf8) {
        std::string ansi, problem;
        if (!Utf8ToAnsi(line, ansi, problem)) {
            Say(number, true, "the line " + problem + " (--encoding utf-8 converts to Windows-1252, the code page setup reads)");
            return false;
        }
        line = ansi;
        return true;
    }
    if (IsUtf8(line)) {
        // The first word outside ASCII, as the user would see it.
        size_t at = std::find_if(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) - line.begin();
        size_t from = line.find_last_of(" =;|\\", at), to = line.find_first_of(" ;|\\", at);
        from = from == std::string::npos ? 0 : from + 1;
        if (from >= 2 && line[from - 1] == '\\' && std::string("nrt0z").find(line[from]) != std::string::npos)
            from++;  // an escape such as \n before the word
        std::string word = line.substr(from, to == std::string::npos ? std::string::npos : to - from);
        Say(number, true, "text in UTF-8: setup reads Windows-1252 and would show " + Quote(AnsiToUtf8(word)) + " for " + Quote(word) +
                              "; save the file in Windows-1252, or give --encoding utf-8 to convert it");
    }
    return true;
}

bool READER::SplitKey(CFGLINE &l)
{
    if (l.Key.empty()) {
        Say(l.Number, true, "line without a key before \"=\"");
        return false;
    }
    if (!KeyFitsText(l.Key.c_str())) {
        Say(l.Number, true, "key " + Quote(l.Key) + " is reserved by the file format and is not read as a setting");
        return false;
    }
    l.Base = l.Key;
    if (l.Key.find('.') != std::string::npos) {
        std::string suffix;
        for (const std::string &s : how.Suffixes)
            if (IEndsWith(l.Key, s) && l.Key.size() > s.size())
                suffix = s;
        if (suffix.empty()) {
            size_t last = l.Key.rfind('.');
            suffix = l.Key.substr(last);
            l.Base = l.Key.substr(0, last);
            if (!how.Suffixes.empty()) {
                std::string list;
                for (const std::string &s : how.Suffixes)
                    list += (list.empty() ? "" : " ") + s;
                std::string nearest = NearestOf(suffix, how.Suffixes);
                Say(l.Number, true, "language suffix " + Quote(suffix) + " of " + Quote(l.Key) +
                                        " belongs to no language library (" + list + "); the installer drops the key" +
                                        (nearest.empty() ? "" : "; did you mean " + Quote(l.Base + nearest) + "?"));
                if (!Known(l.Base))
                    Say(l.Number, true, "unknown key " + Quote(l.Base) + " in " + Quote(l.Key));
                return false;
            }
        } else {
            l.Base = l.Key.substr(0, l.Key.size() - suffix.size());
        }
    }
    l.Row = FindKey(how.File, l.Base, &l.ProductLine);
    if (l.Row || Known(l.Base))
        return true;
    std::string nearest = NearestOf(l.Base, known);
    std::string s = "unknown key " + Quote(l.Key);
    if (!nearest.empty())
        s += "; did you mean " + Quote(nearest + l.Key.substr(l.Base.size())) + "?";
    else if (how.File == CFG_SETUP)
        s += " (a key that your own setup hook reads? name it with --key)";
    Say(l.Number, true, s);
    return false;
}

// False when the value is not what setup would read as meant (an escape gone wrong),
// so that no later check judges it again.
bool READER::CheckValue(const CFGLINE &l)
{
    const KEYROW &k = *l.Row;
    const KINDROW &kind = KindOf(k.Kind);
    std::string name = l.Key + ": ";
    std::string escape = EscapeProblem(l.Raw, kind.HoldsPath);
    if (k.Kind == KIND_REGKEY && l.Raw.find('\\') != std::string::npos)
        escape = Quote(l.Raw) + ": a \"\\\" has no place in it (doubled, it would make a key below another key); use one name";
    if (!escape.empty()) {
        Say(l.Number, true, name + escape);
        return false;
    }
    const std::string &v = l.Value;
    if ((k.Flags & KEY_REQUIRED) && v.empty())
        Say(l.Number, true, name + "empty, but " + FileTitle(how.File) + " needs it");
    if ((k.Flags & KEY_NOT_SHIPPED) && !v.empty())
        Say(l.Number, false, name + "customer data in a file you ship; the form never writes it back, so leave it out");
    if (v.empty() && k.Kind == KIND_DATE)
        Say(l.Number, false, name + "empty: setup takes it as a day long past, expired from the start");
    if (v.empty() && k.Kind == KIND_PRICE)
        Say(l.Number, true, name + "empty: setup offers the line for 0.00; write \"*\" for a line not offered");
    if (v.empty())
        return true;
    switch (k.Kind) {
    case KIND_NUMBER:
        if (!IsNumber(v)) {
            Say(l.Number, true, name + Quote(v) + " is not a number; the installer reads it as " + std::to_string(atoi(v.c_str())));
        } else if (*k.Allowed) {
            std::string range = k.Allowed;
            long low = atol(range.c_str()), high = atol(range.substr(range.find("..") + 2).c_str());
            long n = atol(v.c_str());
            if (n < low || n > high)
                Say(l.Number, true, name + v + " is outside " + std::to_string(low) + " to " + std::to_string(high));
        }
        break;
    case KIND_CHOICE: {
        std::vector<std::string> allowed = Fields(k.Allowed, "|");
        if (!std::any_of(allowed.begin(), allowed.end(), [&](const std::string &a) { return IEquals(a, v); }))
            Say(l.Number, true, name + Quote(v) + " is none of " + k.Allowed);
        break;
    }
    case KIND_REGKEY:
        if (std::any_of(v.begin(), v.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
            Say(l.Number, true, name + Quote(v) + " holds a control character, which no registry key name may");
        else if (v.size() > 255)
            Say(l.Number, true, name + "longer than the 255 characters of a registry key name");
        else if (v.front() == ' ' || v.back() == ' ')
            Say(l.Number, false, name + Quote(v) + " begins or ends with a blank, which becomes part of the key name");
        break;
    case KIND_MAILSERVER:
    case KIND_MAILDESK: {
        const char *sep = k.Kind == KIND_MAILSERVER ? ";" : "|";
        std::string address = Field(v, 0, sep), server = Field(v, 1, sep);
        if (v.find(sep) == std::string::npos || server.empty())
            Say(l.Number, true, name + Quote(v) + " lacks \"" + sep + "\" and the mail server" +
                                    (k.Kind == KIND_MAILSERVER ? "; setup registers no feedback mail" : "; no order can be mailed"));
        else if (address.find('@') == std::string::npos)
            Say(l.Number, true, name + Quote(address) + " is no mail address");
        break;
    }
    case KIND_URL:
        if (!IsWebAddress(v))
            Say(l.Number, false, name + Quote(v) + " does not begin with http:// or https://");
        break;
    case KIND_DATE:
        if (!IsDate(v))
            Say(l.Number, true, name + Quote(v) + " is no day written 2026-06-30; setup compares it as text");
        break;
    case KIND_HELP:
        if (v.find('|') == std::string::npos)
            Say(l.Number, true, name + Quote(v) + " lacks \"|\" and the topic number; setup then uses no help at all");
        else if (!IsNumber(Field(v, 1, "|")))
            Say(l.Number, true, name + "topic " + Quote(Field(v, 1, "|")) + " is not a number");
        break;
    case KIND_DISTRIBUTORS:
        for (const std::string &entry : Fields(v, "|"))
            if (Field(entry, 0, ";").empty() || Field(entry, 1, ";").empty())
                Say(l.Number, true, name + "entry " + Quote(entry) + " needs a file, \";\" and the name shown");
        break;
    case KIND_PRICE:
        if (v != "*") {
            std::string price = Field(v, 0, "|"), shipping = Field(v, 1, "|");
            if (!IsPrice(price))
            {
                char read[32];
                snprintf(read, sizeof read, "%.2f", atof(price.c_str()));
                Say(l.Number, true, name + "price " + Quote(price) + " is not written like 49.00 (\".\" before the cents); setup reads " +
                                        read);
            }
            else if (!shipping.empty() && !IsNumber(shipping))
                Say(l.Number, true, name + "shipping charge " + Quote(shipping) +
                                        " is not a whole number; setup reads it as " + std::to_string(atoi(shipping.c_str())) +
                                        " (the second field is the shipping charge, not a tax rate)");
            else if (Fields(v, "|").size() > 2)
                Say(l.Number, true, name + Quote(v) + " has more than price and shipping charge");
        }
        break;
    case KIND_RULES:
        if (v != "*")
            for (const std::string &clause : Fields(v, "|")) {
                bool self = false;
                std::string problem = RuleProblem(clause, l.ProductLine, self);
                if (!problem.empty())
                    Say(l.Number, true, name + "clause " + Quote(clause) + ": " + problem);
                else if (self)
                    Say(l.Number, false, name + "clause " + Quote(clause) + " names its own line " + std::to_string(l.ProductLine));
            }
        break;
    default:
        break;
    }
    return true;
}

void READER::CheckPresence()
{
    for (const KEYROW *k : KeysOf(how.File)) {
        if (!(k->Flags & (KEY_REQUIRED | KEY_EXPECTED)) || (k->Flags & KEY_NUMBERED))
            continue;
        if (!text.Of(k->Name).empty())
            continue;
        bool error = (k->Flags & KEY_REQUIRED) != 0;
        std::string meaning = k->Meaning;
        size_t stop = meaning.find(". ");
        meaning = Lower(meaning.substr(0, 1)) + meaning.substr(1, stop == std::string::npos ? std::string::npos : stop - 1);
        Say(0, error, std::string("no ") + k->Name + (error ? ", which " : ", which is expected in ") + FileTitle(how.File) +
                          (error ? " needs" : "") + " (" + meaning + ")");
    }
}

void READER::Run(const STRING &bytes)
{
    // The loader's own rules: Ctrl-Z ends the text, CR LF is LF, empty lines are skipped.
    std::string all = Str(TextFromDisk(bytes));
    if (all.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        if (!how.Utf8)
            Say(1, true, "the file begins with a UTF-8 byte order mark, which setup reads as part of the first key; "
                         "save it in Windows-1252, or give --encoding utf-8");
        all.erase(0, 3);
    }
    std::map<std::string, int> seen;
    size_t start = 0;
    for (int number = 1; start < all.size(); number++) {
        size_t lf = all.find('\n', start);
        std::string item = all.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
        start = lf == std::string::npos ? all.size() : lf + 1;
        if (item.empty()) {
            text.Ansi += "\r\n";
            continue;
        }
        if (!Encode(item, number))
            continue;
        text.Ansi += item + "\r\n";
        size_t eq = item.find('=');
        if (eq == std::string::npos) {
            Say(number, true, "line without \"=\": setup reports it as an internal error when it loads the file");
            continue;
        }
        CFGLINE l;
        l.Number = number;
        l.Key = item.substr(0, eq);
        l.Raw = item.substr(eq + 1);
        l.Value = Decode(l.Raw);
        bool fits = SplitKey(l);
        if (!l.Key.empty() && KeyFitsText(l.Key.c_str())) {
            auto [at, fresh] = seen.emplace(Lower(l.Key), number);
            if (!fresh)
                Say(number, false, "key " + Quote(l.Key) + " is given again (first on line " + std::to_string(at->second) +
                                       "); only one of the lines counts");
        }
        if (!fits)
            continue;
        if (l.Row)
            l.Broken = !CheckValue(l);
        else if (!EscapeProblem(l.Raw, false).empty())
            Say(l.Number, true, l.Key + ": " + EscapeProblem(l.Raw, false));
        text.Lines.push_back(l);
    }
    CheckPresence();
}

}  // namespace

void CFGTEXT::Read(const STRING &bytes, const CFGREADING &how)
{
    READER reader(*this, how);
    reader.Run(bytes);
}

std::vector<const CFGLINE *> CFGTEXT::Of(const std::string &base) const
{
    std::vector<const CFGLINE *> found;
    for (const CFGLINE &l : Lines)
        if (IEquals(l.Base, base))
            found.push_back(&l);
    return found;
}

void CFGTEXT::SortMessages()
{
    std::stable_sort(Messages.begin(), Messages.end(), [](const CFGMESSAGE &a, const CFGMESSAGE &b) { return a.Line < b.Line; });
}
