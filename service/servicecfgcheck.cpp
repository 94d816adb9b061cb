#include "service/servicecfgcheck.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "service/supervision.h"

namespace {

// The buffers that the service host copies these into hold 259 characters.
const int TEXTMAX = 259;

const std::vector<SERVICEKEY> Keys = {
    {"AppName", "text", "(required)", "missing or empty: error"},
    {"AppExe", "file name", "(required)",
     "missing or empty, longer than 259 characters, or a single backslash between names: error"},
    {"AppHelp", "text|number", "(required)", "missing: error; no number behind \"|\": warning"},
    {"AppRegKey", "text", "(required)", "missing or empty: error"},
    {"AppWinClass", "text", "(required with StopMethod=window)",
     "missing, without \"Arvex\" (case matters) or longer than 259 characters while StopMethod is window: error"},
    {"RestartOnExit", "0 or 1", "0", "another value: warning, the default holds"},
    {"RestartDelay", "number 0..3600", "5", "outside its range: warning, the default holds"},
    {"RestartDelayMax", "number 0..86400", "300", "outside its range: warning, the default holds"},
    {"RestartsPerHour", "number 1..60", "5", "outside its range: warning, the default holds"},
    {"StopTimeout", "number 0..3600", "0", "outside its range: warning, the default holds"},
    {"Recovery", "0 or 1", "0", "another value: warning, the default holds"},
    {"RecoveryDelay", "number 0..86400", "60", "outside its range: warning, the default holds"},
    {"StopMethod", "window, ctrlc, close or terminate", "window", "another value: error"},
    {"AppArguments", "text", "/service", "longer than 8000 characters: error"},
    {"StartType", "auto, delayed, manual or disabled", "auto", "another value: error"},
    {"Account", "LocalSystem, LocalService or NetworkService", "LocalSystem",
     "another value (a named user): error; a Password key: error"},
    {"StdoutLog", "file name", "(none)", "empty, or a single backslash between names: error"},
    {"StdoutLogMaxKB", "number 0..1048576", "10240", "outside its range: error"},
    {"Environment", "NAME=value|NAME2=value2", "(none)", "an entry without a name before \"=\": error"},
};

struct MESSAGES {
    std::vector<SERVICECFGMESSAGE> List;
    void Say(int line, bool error, const std::string &english, const std::string &german)
    {
        List.push_back({line, error, english, german});
    }
};

std::string Format(const char *fmt, ...)
{
    char buffer[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buffer, sizeof buffer, fmt, ap);
    va_end(ap);
    return buffer;
}

std::string Lower(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Edits (insert, delete, replace) from a to b, ignoring ASCII case.
size_t Distance(const std::string &a, const std::string &b)
{
    std::string x = Lower(a), y = Lower(b);
    std::vector<size_t> row(y.size() + 1);
    for (size_t j = 0; j <= y.size(); j++)
        row[j] = j;
    for (size_t i = 1; i <= x.size(); i++) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= y.size(); j++) {
            size_t up = row[j];
            size_t best = diagonal + (x[i - 1] == y[j - 1] ? 0 : 1);
            best = std::min(best, std::min(row[j - 1], up) + 1);
            diagonal = up;
            row[j] = best;
        }
    }
    return row[y.size()];
}

const SERVICEKEY *Known(const std::string &key)
{
    for (const SERVICEKEY &k : Keys)
        if (StrICmp(k.Key, key.c_str(), 0) == 0)
            return &k;
    return nullptr;
}

std::string Nearest(const std::string &key)
{
    std::string best;
    size_t bestd = 3;
    for (const SERVICEKEY &k : Keys) {
        size_t d = Distance(key, k.Key);
        if (d < bestd) {
            bestd = d;
            best = k.Key;
        }
    }
    return best;
}

struct ENTRY {
    int Line;
    std::string Raw;    // as written, escapes and all
    std::string Value;  // as the service reads it
};

// A value as the file format reads it; "" in *problem when it reads cleanly.
std::string Decode(const std::string &raw, std::string *problem)
{
    std::string out;
    if (raw.size() >= 4 && raw.compare(0, 2, "{{") == 0 && raw.compare(raw.size() - 2, 2, "}}") == 0) {
        *problem = "binary";
        return out;
    }
    for (size_t i = 0; i < raw.size(); i++) {
        char c = raw[i];
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        if (i + 1 >= raw.size()) {
            *problem = "\\";
            return out;
        }
        char e = raw[++i];
        switch (e) {
        case '\\': out.push_back('\\'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case '0': out.push_back('\0'); break;
        case 'z': out.push_back('\x1a'); break;
        case 'x':
            if (i + 2 < raw.size() && isxdigit(static_cast<unsigned char>(raw[i + 1])) &&
                isxdigit(static_cast<unsigned char>(raw[i + 2]))) {
                out.push_back(static_cast<char>(strtol(raw.substr(i + 1, 2).c_str(), nullptr, 16)));
                i += 2;
                break;
            }
            *problem = "\\x";
            return out;
        default:
            *problem = std::string("\\") + e;
            return out;
        }
    }
    return out;
}

// Valid UTF-8 with at least one sequence of more than one byte: text saved as UTF-8,
// which the dialogs would show as two or three wrong characters each.
bool LooksLikeUtf8(const std::string &s)
{
    bool multi = false;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        for (size_t k = 1; k < n; k++)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2)
                return false;
        multi = multi || n > 1;
        i += n;
    }
    return multi;
}

bool WholeNumber(const std::string &v, long lowest, long highest)
{
    size_t from = v.find_first_not_of(" \t");
    if (from == std::string::npos)
        return false;
    char *end = nullptr;
    long n = strtol(v.c_str() + from, &end, 10);
    if (end == v.c_str() + from)
        return false;
    while (*end == ' ' || *end == '\t')
        end++;
    return *end == 0 && n >= lowest && n <= highest;
}

// "number 0..3600" gives its range.
bool Range(const char *type, long *lowest, long *highest)
{
    return sscanf(type, "number %ld..%ld", lowest, highest) == 2;
}

}  // namespace

const std::vector<SERVICEKEY> &ServiceCfgKeys()
{
    return Keys;
}

std::vector<SERVICECFGMESSAGE> CheckServiceCfg(const STRING &bytes)
{
    MESSAGES m;
    if (bytes.IsNull()) {
        m.Say(0, true, "The file cannot be read (is it missing?)", "Die Datei kann nicht gelesen werden (fehlt sie?)");
        return m.List;
    }
    std::string text(bytes.Buffer, static_cast<size_t>(bytes.StrLen));
    // The file format ends at the first Ctrl+Z.
    size_t eof = text.find('\x1a');
    if (eof != std::string::npos)
        text.resize(eof);

    std::map<std::string, ENTRY> entries;  // by lower-case key
    int line = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t lf = text.find('\n', start);
        std::string row = text.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
        start = lf == std::string::npos ? text.size() : lf + 1;
        line++;
        // As the file format reads it: only CR LF ends a line, a CR elsewhere is text.
        if (lf != std::string::npos && !row.empty() && row.back() == '\r')
            row.pop_back();
        if (row.empty())
            continue;
        if (row.find('\0') != std::string::npos) {
            m.Say(line, true, "holds a NUL byte: service.cfg is a text file",
                  "enth\xe4lt ein NUL-Byte: service.cfg ist eine Textdatei");
            continue;
        }
        size_t eq = row.find('=');
        if (eq == std::string::npos) {
            m.Say(line, true, Format("no \"=\" in \"%.40s\": every line is key=value", row.c_str()),
                  Format("kein \"=\" in \"%.40s\": jede Zeile lautet Schl\xfcssel=Wert", row.c_str()));
            continue;
        }
        std::string key = row.substr(0, eq), raw = row.substr(eq + 1);
        if (LooksLikeUtf8(row))
            m.Say(line, true, "saved as UTF-8: save service.cfg in the ANSI code page (Windows-1252)",
                  "als UTF-8 gespeichert: service.cfg bitte in der ANSI-Codepage (Windows-1252) speichern");
        if (StrICmp(key.c_str(), "Password", 0) == 0) {
            m.Say(line, true, "a password does not belong in service.cfg (Account takes the built-in accounts only)",
                  "ein Kennwort geh\xf6rt nicht in service.cfg (Account nimmt nur die integrierten Konten)");
            continue;
        }
        std::string problem;
        std::string value = Decode(raw, &problem);
        if (!problem.empty()) {
            if (problem == "binary")
                m.Say(line, true, Format("%s: a binary value ({{...}}) where text belongs", key.c_str()),
                      Format("%s: ein Bin\xe4rwert ({{...}}), wo Text hingeh\xf6rt", key.c_str()));
            else
                m.Say(line, true,
                      Format("%s: \"%s\" is no escape of the file format; write a \"\\\" as \"\\\\\"", key.c_str(),
                             problem.c_str()),
                      Format("%s: \"%s\" ist keine Maskierung des Dateiformats; ein \"\\\" wird als \"\\\\\" "
                             "geschrieben",
                             key.c_str(), problem.c_str()));
            continue;
        }
        const SERVICEKEY *known = Known(key);
        if (!known) {
            std::string nearest = Nearest(key);
            if (nearest.empty())
                m.Say(line, false, Format("unknown key \"%s\" (ignored)", key.c_str()),
                      Format("unbekannter Schl\xfcssel \"%s\" (wird ignoriert)", key.c_str()));
            else
                m.Say(line, false, Format("unknown key \"%s\" (ignored); did you mean %s?", key.c_str(), nearest.c_str()),
                      Format("unbekannter Schl\xfcssel \"%s\" (wird ignoriert); war %s gemeint?", key.c_str(),
                             nearest.c_str()));
            continue;
        }
        std::string lower = Lower(known->Key);
        auto seen = entries.find(lower);
        if (seen != entries.end()) {
            m.Say(line, true, Format("%s appears twice (first in line %d)", known->Key, seen->second.Line),
                  Format("%s steht doppelt da (zuerst in Zeile %d)", known->Key, seen->second.Line));
            continue;
        }
        entries[lower] = {line, raw, value};
    }

    auto has = [&](const char *key) { return entries.count(Lower(key)) > 0; };
    auto at = [&](const char *key) -> ENTRY & { return entries[Lower(key)]; };

    int method = STOP_WINDOW;
    if (has("StopMethod")) {
        method = ChoiceIndex(StopMethodNames, STOP_METHODS, at("StopMethod").Value.c_str());
        if (method < 0) {
            m.Say(at("StopMethod").Line, true,
                  Format("StopMethod \"%s\": window, ctrlc, close or terminate", at("StopMethod").Value.c_str()),
                  Format("StopMethod \"%s\": window, ctrlc, close oder terminate", at("StopMethod").Value.c_str()));
            method = STOP_WINDOW;
        }
    }
    const char *const required[] = {"AppName", "AppExe", "AppHelp", "AppRegKey", "AppWinClass"};
    for (const char *key : required) {
        bool needed = StrICmp(key, "AppWinClass", 0) != 0 || method == STOP_WINDOW;
        if (!has(key)) {
            if (needed)
                m.Say(0, true, Format("%s is missing", key), Format("%s fehlt", key));
        } else if (at(key).Value.empty() && needed && StrICmp(key, "AppHelp", 0) != 0) {
            m.Say(at(key).Line, true, Format("%s is empty", key), Format("%s ist leer", key));
        }
    }
    for (const char *key : {"AppExe", "AppWinClass"}) {
        if (has(key) && static_cast<int>(at(key).Value.size()) > TEXTMAX)
            m.Say(at(key).Line, true, Format("The value of %s is longer than %d characters.", key, TEXTMAX),
                  Format("Der Wert von %s ist l\xe4nger als %d Zeichen.", key, TEXTMAX));
    }
    if (method == STOP_WINDOW && has("AppWinClass") && !at("AppWinClass").Value.empty() &&
        at("AppWinClass").Value.find("Arvex") == std::string::npos)
        m.Say(at("AppWinClass").Line, true,
              "AppWinClass must contain \"Arvex\" (case matters) while StopMethod is window",
              "AppWinClass muss \"Arvex\" enthalten (Gro\xdf-/Kleinschreibung z\xe4hlt), solange StopMethod window ist");
    if (has("AppHelp")) {
        const std::string &v = at("AppHelp").Value;
        size_t bar = v.find('|');
        if (bar == std::string::npos || !WholeNumber(v.substr(bar + 1), 0, 2147483647L))
            m.Say(at("AppHelp").Line, false, "AppHelp: no help context number behind \"|\" (0 is used)",
                  "AppHelp: keine Hilfe-Kontextnummer hinter \"|\" (0 wird verwendet)");
    }
    // A single "\" in a path was read as an escape above unless it happened to form one
    // ("\n", "\t", "\r"), which no file name holds.
    for (const char *key : {"AppExe", "StdoutLog"}) {
        if (has(key) && at(key).Value.find_first_of("\n\r\t") != std::string::npos)
            m.Say(at(key).Line, true,
                  Format("%s: a single \"\\\" between names; write \"\\\\\"", key),
                  Format("%s: ein einzelnes \"\\\" zwischen Namen; \"\\\\\" schreiben", key));
    }
    for (const SERVICEKEY &k : Keys) {
        long lowest = 0, highest = 0;
        bool isrange = Range(k.Type, &lowest, &highest);
        bool isswitch = strcmp(k.Type, "0 or 1") == 0;
        if (!has(k.Key) || !(isrange || isswitch))
            continue;
        if (isswitch)
            lowest = 0, highest = 1;
        const ENTRY &e = at(k.Key);
        if (WholeNumber(e.Value, lowest, highest))
            continue;
        bool error = strstr(k.Check, "warning") == nullptr;
        m.Say(e.Line, error,
              Format("%s \"%s\" is not a whole number from %ld to %ld%s", k.Key, e.Value.c_str(), lowest, highest,
                     error ? "" : Format(" (%s is used)", k.Default).c_str()),
              Format("%s \"%s\" ist keine ganze Zahl von %ld bis %ld%s", k.Key, e.Value.c_str(), lowest, highest,
                     error ? "" : Format(" (%s wird verwendet)", k.Default).c_str()));
    }
    if (has("StartType") && ChoiceIndex(StartTypeNames, START_TYPES, at("StartType").Value.c_str()) < 0)
        m.Say(at("StartType").Line, true,
              Format("StartType \"%s\": auto, delayed, manual or disabled", at("StartType").Value.c_str()),
              Format("StartType \"%s\": auto, delayed, manual oder disabled", at("StartType").Value.c_str()));
    if (has("Account") && ChoiceIndex(AccountNames, ACCOUNTS, at("Account").Value.c_str()) < 0)
        m.Say(at("Account").Line, true,
              Format("Account \"%s\": LocalSystem, LocalService or NetworkService (a named user with a password is "
                     "not stored in service.cfg)",
                     at("Account").Value.c_str()),
              Format("Account \"%s\": LocalSystem, LocalService oder NetworkService (ein Benutzer mit Kennwort "
                     "wird nicht in service.cfg gespeichert)",
                     at("Account").Value.c_str()));
    if (has("AppArguments") && at("AppArguments").Value.size() > 8000)
        m.Say(at("AppArguments").Line, true, "AppArguments is longer than 8000 characters",
              "AppArguments ist l\xe4nger als 8000 Zeichen");
    if (has("StdoutLog") && at("StdoutLog").Value.empty())
        m.Say(at("StdoutLog").Line, true, "StdoutLog is empty (leave the key out for no log)",
              "StdoutLog ist leer (ohne Protokoll den Schl\xfcssel weglassen)");
    if (has("Environment")) {
        std::string bad;
        EnvironmentEntries(at("Environment").Value.c_str(), &bad);
        if (!bad.empty())
            m.Say(at("Environment").Line, true,
                  Format("Environment: \"%s\" is not NAME=value", bad.c_str()),
                  Format("Environment: \"%s\" hat nicht die Form NAME=Wert", bad.c_str()));
    }
    if (entries.empty())
        m.Say(0, true, "holds no key", "enth\xe4lt keinen Schl\xfcssel");

    std::stable_sort(m.List.begin(), m.List.end(), [](const SERVICECFGMESSAGE &a, const SERVICECFGMESSAGE &b) {
        return (a.Line ? a.Line : 1 << 30) < (b.Line ? b.Line : 1 << 30);
    });
    return m.List;
}

bool ServiceCfgHasError(const std::vector<SERVICECFGMESSAGE> &messages)
{
    for (const SERVICECFGMESSAGE &m : messages)
        if (m.Error)
            return true;
    return false;
}

std::string ServiceCfgMessageLine(const std::string &file, const SERVICECFGMESSAGE &m, bool german)
{
    std::string place = m.Line > 0 ? file + ":" + std::to_string(m.Line) : file;
    const char *kind = m.Error ? (german ? "Fehler" : "error") : (german ? "Warnung" : "warning");
    return place + ": " + kind + ": " + (german ? m.German : m.Text);
}
