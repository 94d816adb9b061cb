#include "cfgcheck.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "corvid/base/dynarray.h"
#include "corvid/base/stringarray.h"

namespace {

const char *const REQUIRED_COPIES[] = {"setup.exe", "setupenglish.dll", "setupgerman.dll", "setupfrench.dll",
                                       "setuphungarian.dll"};
const char *const NUMBER_KEYS[] = {"IdIcon", "NoCopyComplete", "DesktopIcon", "StartmenuUninstall", "NoFinalPopup"};

// Windows-1252's 0x80..0x9F; the rest of its upper half is Latin-1.
const unsigned short CP1252[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                   0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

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

// Control characters come from a single "\" before a letter, which the loader reads as
// an escape ("data\notes.txt" holds a line end): shown as escapes, with the remedy.
std::string Quote(const std::string &s)
{
    std::string out = "\"";
    bool escaped = false;
    for (char c : ToUtf8(s)) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20) {
            const char *names = "\\n\\r\\t";
            const char *known = c == '\n' ? names : c == '\r' ? names + 2 : c == '\t' ? names + 4 : nullptr;
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02x", u);
            out += known ? std::string(known, 2) : std::string(hex);
            escaped = true;
        } else {
            out += c;
        }
    }
    out += "\"";
    if (escaped)
        out += " (a single \"\\\" starts an escape in setup.cfg: write \"\\\\\" between folders)";
    return out;
}

STRING MakeString(const std::string &s)
{
    STRING out;
    out.Make(static_cast<int>(s.size()), s.data());
    return out;
}

std::string Str(const STRING &s) { return s.IsNull() ? std::string() : std::string(s.Buffer, static_cast<size_t>(s.StrLen)); }

// Non-empty fields of a "|" list.
std::vector<std::string> Fields(const std::string &list, const char *separator)
{
    std::vector<std::string> out;
    STRING text(list.c_str());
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
    return Str(STRING(entry.c_str()).Token(n, separator));
}

bool IsNumber(const std::string &s)
{
    return s.empty() || std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
           (s[0] == '-' && s.size() > 1 && std::all_of(s.begin() + 1, s.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

bool IsWebAddress(const std::string &target)
{
    return IEquals(target.substr(0, 7), "http://") || IEquals(target.substr(0, 8), "https://");
}

struct LINE {
    int Number;
    std::string Key, Base, Value;  // Base: the key without its language suffix
};

class CHECK {
public:
    CHECK(const CFGFACTS &f) : facts(f)
    {
        for (const std::string &n : facts.ArchiveNames)
            archive.insert(FoldName(n));
    }

    std::vector<CFGMESSAGE> Run(const STRING &bytes);

private:
    void Say(int line, bool error, const std::string &text) { messages.push_back({line, error, text}); }
    void ReadLines(const STRING &bytes);
    void CheckKey(LINE &l);
    void CheckFiles();
    void CheckRegistration();
    bool InArchive(const std::string &name) const { return archive.count(FoldName(name)) > 0; }
    bool InDestination(const std::string &name) const { return InArchive(name) || copied.count(FoldName(name)) > 0; }
    std::vector<const LINE *> Lines(const char *base) const
    {
        std::vector<const LINE *> found;
        for (const LINE &l : lines)
            if (IEquals(l.Base, base))
                found.push_back(&l);
        return found;
    }

    const CFGFACTS &facts;
    std::set<std::string> archive, copied;
    std::vector<LINE> lines;
    std::vector<CFGMESSAGE> messages;
};

void CHECK::ReadLines(const STRING &bytes)
{
    // The loader's own rules: Ctrl-Z ends the text, CR LF is LF, empty lines are skipped.
    std::string text = Str(TextFromDisk(bytes));
    std::map<std::string, int> seen;
    size_t start = 0;
    for (int number = 1; start < text.size(); number++) {
        size_t lf = text.find('\n', start);
        std::string item = text.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
        start = lf == std::string::npos ? text.size() : lf + 1;
        if (item.empty())
            continue;
        size_t eq = item.find('=');
        if (eq == std::string::npos) {
            Say(number, true, "line without \"=\": the installer reports it as a broken condition when it loads setup.cfg");
            continue;
        }
        LINE l;
        l.Number = number;
        l.Key = item.substr(0, eq);
        if (l.Key.empty()) {
            Say(number, true, "line without a key before \"=\"");
            continue;
        }
        if (!KeyFitsText(l.Key.c_str())) {
            Say(number, true, "key " + Quote(l.Key) + " is reserved by the file format and is not read as a setting");
            continue;
        }
        // The value exactly as the loader decodes it.
        STRINGARRAY one(MakeString(item));
        if (one.Values.Count() == 1)
            l.Value = Str(*one.Values.ppItems[0]);
        auto [at, fresh] = seen.emplace(Lower(l.Key), number);
        if (!fresh)
            Say(number, false, "key " + Quote(l.Key) + " is given again (first on line " + std::to_string(at->second) +
                                   "); only one of the lines counts");
        CheckKey(l);
        lines.push_back(l);
    }
}

void CHECK::CheckKey(LINE &l)
{
    std::vector<std::string> known = SetupCfgKeys();
    known.insert(known.end(), facts.OwnKeys.begin(), facts.OwnKeys.end());
    auto isknown = [&](const std::string &k) {
        return std::any_of(known.begin(), known.end(), [&](const std::string &x) { return IEquals(x, k); });
    };
    l.Base = l.Key;
    std::string suffix;
    size_t dot = l.Key.find('.');
    if (dot != std::string::npos) {
        for (const std::string &s : facts.Suffixes)
            if (IEndsWith(l.Key, s) && l.Key.size() > s.size())
                suffix = s;
        if (suffix.empty()) {
            size_t last = l.Key.rfind('.');
            suffix = l.Key.substr(last);
            l.Base = l.Key.substr(0, last);
            if (!facts.Suffixes.empty()) {
                std::string list;
                for (const std::string &s : facts.Suffixes)
                    list += (list.empty() ? "" : " ") + s;
                std::string nearest = NearestOf(suffix, facts.Suffixes);
                Say(l.Number, true, "language suffix " + Quote(suffix) + " of " + Quote(l.Key) +
                                        " belongs to no language library (" + list + "); the installer drops the key" +
                                        (nearest.empty() ? "" : "; did you mean " + Quote(l.Base + nearest) + "?"));
                if (!isknown(l.Base))
                    Say(l.Number, true, "unknown key " + Quote(l.Base) + " in " + Quote(l.Key));
                return;
            }
        } else {
            l.Base = l.Key.substr(0, l.Key.size() - suffix.size());
        }
    }
    if (isknown(l.Base))
        return;
    std::string nearest = NearestOf(l.Base, known);
    std::string text = "unknown key " + Quote(l.Key);
    if (!nearest.empty())
        text += "; did you mean " + Quote(nearest + (l.Base.size() < l.Key.size() ? l.Key.substr(l.Base.size()) : "")) + "?";
    else
        text += " (a key that your own setup hook reads? name it with --key)";
    Say(l.Number, true, text);
}

void CHECK::CheckFiles()
{
    for (const LINE *l : Lines("CopyToDest"))
        for (const std::string &f : Fields(l->Value, "|")) {
            std::string name = FoldName(f);
            if (facts.SetupHas && facts.SetupHas(name))
                copied.insert(name);
            else
                Say(l->Number, true, "CopyToDest: " + Quote(f) + " is not in the setup folder");
        }
    for (const LINE *l : Lines("StartmenuOpts"))
        for (const std::string &entry : Fields(l->Value, "|")) {
            std::string name = Field(entry, 0, ";");
            std::string target = Field(entry, 1, ";");
            std::string icon = Field(Field(entry, 3, ";"), 0, ":");
            std::string label = name.empty() ? Quote(entry) : Quote(name);
            if (name.empty())
                Say(l->Number, false, "StartmenuOpts: entry " + Quote(entry) + " has no name; the installer skips it");
            if (IsWebAddress(target))
                continue;
            size_t plain = target.find_first_not_of("*#");
            target = plain == std::string::npos ? std::string() : target.substr(plain);
            if (target.empty())
                Say(l->Number, true, "StartmenuOpts: entry " + label + " has no target");
            else if (!InDestination(target))
                Say(l->Number, true, "StartmenuOpts: target " + Quote(target) + " of " + label +
                                         " is neither in the archives nor in CopyToDest");
            if (!icon.empty() && !InDestination(icon))
                Say(l->Number, true, "StartmenuOpts: icon " + Quote(icon) + " of " + label +
                                         " is neither in the archives nor in CopyToDest");
        }
    for (const LINE *l : Lines("UninstallIcon")) {
        std::string icon = l->Value;
        size_t comma = icon.rfind(',');
        if (comma != std::string::npos && IsNumber(icon.substr(comma + 1)))
            icon.resize(comma);
        if (!icon.empty() && !InDestination(icon))
            Say(l->Number, true, "UninstallIcon: " + Quote(icon) + " is neither in the archives nor in CopyToDest");
    }
    for (const char *key : {"ProtectedFiles", "AskOverwrite"})
        for (const LINE *l : Lines(key))
            for (const std::string &f : Fields(l->Value, "|")) {
                std::string name = Field(f, 0, ";");
                if (!name.empty() && !InArchive(name))
                    Say(l->Number, false, std::string(key) + ": " + Quote(name) +
                                              " is in neither archive, so the rule has no effect");
            }
    for (const LINE *l : Lines("Advertise"))
        if (!l->Value.empty() && !(facts.SetupHas && facts.SetupHas(FoldName(l->Value))))
            Say(l->Number, false, "Advertise: " + Quote(l->Value) + " is not in the setup folder; the advertising page is skipped");
    for (const char *key : NUMBER_KEYS)
        for (const LINE *l : Lines(key))
            if (!IsNumber(l->Value))
                Say(l->Number, false, std::string(key) + ": " + Quote(l->Value) + " is not a number; the installer reads it as " +
                                          std::to_string(atoi(l->Value.c_str())));
}

void CHECK::CheckRegistration()
{
    std::vector<const LINE *> inikey = Lines("IniKey");
    bool registered = std::any_of(inikey.begin(), inikey.end(), [](const LINE *l) { return !l->Value.empty(); });
    if (!registered) {
        Say(inikey.empty() ? 0 : inikey[0]->Number, false,
            "no IniKey: the product is installed without an uninstall entry");
        for (const LINE *l : Lines("StartmenuUninstall"))
            if (atoi(l->Value.c_str()) != 0)
                Say(l->Number, false, "StartmenuUninstall: without IniKey the Start-menu entry cannot uninstall anything");
        return;
    }
    std::vector<const LINE *> copies = Lines("CopyToDest");
    for (const char *need : REQUIRED_COPIES) {
        std::string why = std::string(" lacks ") + need + ": the registered uninstall command runs setup from the destination";
        if (copies.empty())
            Say(inikey[0]->Number, true, std::string("no CopyToDest, so the destination") + why);
        for (const LINE *l : copies) {
            std::vector<std::string> fields = Fields(l->Value, "|");
            if (!std::any_of(fields.begin(), fields.end(), [&](const std::string &f) { return IEquals(FoldName(f), need); }))
                Say(l->Number, true, "CopyToDest" + why);
        }
    }
}

std::vector<CFGMESSAGE> CHECK::Run(const STRING &bytes)
{
    ReadLines(bytes);
    CheckFiles();
    CheckRegistration();
    std::stable_sort(messages.begin(), messages.end(), [](const CFGMESSAGE &a, const CFGMESSAGE &b) { return a.Line < b.Line; });
    return messages;
}

}  // namespace

std::string ToUtf8(const std::string &text)
{
    if (IsUtf8(text))
        return text;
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

const std::vector<std::string> &SetupCfgKeys()
{
    static const std::vector<std::string> keys = {
        "AppName", "AppVersion", "IniKey", "InstallPath", "IdIcon", "WelcomeMsg", "WelcomeWarning",
        "ProtectedFiles", "AskOverwrite", "CopyToDest", "DeleteAfterExtract", "NoCopyComplete",
        "UninstallIcon", "UninstallEmail", "StartmenuName", "StartmenuOpts", "DesktopIcon",
        "StartmenuUninstall", "Advertise", "FinishMsg", "NoFinalPopup", "HomePath",
        // Our own: the publisher and web address of the uninstall entry.
        "Publisher", "PublisherURL"};
    return keys;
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

std::vector<CFGMESSAGE> CheckSetupCfg(const STRING &bytes, const CFGFACTS &facts)
{
    CHECK check(facts);
    return check.Run(bytes);
}
