#include "setup/archive/unzipper.h"

#include <cstring>
#include <new>

#include "corvid/base/arvex.h"
#include "corvid/base/fields.h"
#include "setup/archive/payload.h"
#include "setup/archive/unzipperplatform.h"

namespace {

std::string Slashes(std::string s)
{
    for (char &c : s)
        if (c == '\\')
            c = '/';
    return s;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool IsDeviceName(const std::string &component)
{
    // Windows takes "nul.txt" and "nul .txt" for the device as well.
    std::string base = component.substr(0, component.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    for (char &c : base)
        c = Lower(c);
    static const char *const fixed[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
    for (const char *name : fixed)
        if (base == name)
            return true;
    if (base.size() >= 4 && (base.compare(0, 3, "com") == 0 || base.compare(0, 3, "lpt") == 0)) {
        std::string digit = base.substr(3);
        if ((digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\xc2\xb9" || digit == "\xc2\xb2" ||
            digit == "\xc2\xb3")
            return true;
    }
    return false;
}

}  // namespace

std::string UnzipSafePath(const std::string &name, std::string &reason)
{
    std::string path = Slashes(name);
    reason.clear();
    if (path.empty()) {
        reason = "its name is empty";
        return "";
    }
    if (path[0] == '/') {
        reason = "its name is an absolute path";
        return "";
    }
    for (unsigned char c : path) {
        if (c == ':') {
            reason = "its name holds a drive or stream (\":\")";
            return "";
        }
        if (c < 0x20 || strchr("<>\"|?*", c)) {
            reason = "its name holds a character that file names may not hold";
            return "";
        }
    }
    std::string out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            reason = "its name leads out of the destination (\"..\")";
            return "";
        }
        // Windows drops trailing dots and blanks, which would turn ". ." into "..".
        if (part.back() == '.' || part.back() == ' ') {
            reason = "a part of its name ends in a dot or a blank";
            return "";
        }
        if (IsDeviceName(part)) {
            reason = "its name is a device name (\"" + part + "\")";
            return "";
        }
        if (!out.empty())
            out += '/';
        out += part;
    }
    if (out.empty())
        reason = "its name names no file";
    return out;
}

int UnzipPercent(uint64_t done, uint64_t total)
{
    if (total == 0)
        return 0;
    if (done >= total)
        return 100;
    // done < total, so done / (total / 100) < 100 and neither step overflows.
    if (total > UINT64_MAX / 100)
        return int(done / (total / 100 + 1));
    return int(done * 100 / total);
}

UNZIPPER::UNZIPPER() : ask(nullptr) {}

UNZIPPER::~UNZIPPER() { Close(); }

void UNZIPPER::SetAsk(UNZIPASK routine, void *context)
{
    ask = routine;
    askcontext = routine ? context : nullptr;
}

std::vector<UNZIPPER::FIELD> UNZIPPER::SplitList(const char *list)
{
    std::vector<FIELD> fields;
    std::string text = Slashes(UnzipNativeToUtf8(list ? list : ""));
    for (const STRING &each : ListFields(STRING(text.c_str()))) {
        std::string field(each.Buffer, size_t(each.StrLen));
        size_t semi = field.find(';');
        FIELD f;
        // Compared as paths, so "./a.txt" and "a//b" name what they name.
        std::string reason, name = field.substr(0, semi);
        f.path = UnzipSafePath(name, reason);
        if (f.path.empty())
            f.path = name;
        if (semi != std::string::npos)
            f.description = field.substr(semi + 1);
        fields.push_back(f);
    }
    return fields;
}

int UNZIPPER::Fail(const std::string &message)
{
    lasterror = message;
    LogPrintf("UNZIPPER: %s\n", message.c_str());
    return 0;
}

BOOL UNZIPPER::Open(const char *archivename, const char *protectedlist, const char *asklist)
{
    Close();
    protectedfiles = SplitList(protectedlist);
    askfiles = SplitList(asklist);
    std::string error;
    try {
        const PAYLOAD::PART *part = PAYLOAD::FindPart(archivename);
        bool opened = part ? archive.OpenPart(PAYLOAD::OpenPartFile(*part), part->Offset, part->Size, archivename, error)
                           : archivename && archive.Open(archivename, error);
        if (!opened) {
            if (!archivename)
                error = "No archive was named.";
            Fail(std::string(archivename ? archivename : "") + ": " + error);
            AssertCondition(0, "error==FALSE", __FILE__, __LINE__, lasterror.c_str(), 0);
            return FALSE;
        }
        const std::vector<ZIPENTRY> &entries = archive.Entries();
        names.reserve(entries.size());
        for (size_t i = 0; i < entries.size(); i++) {
            names.push_back(Slashes(entries[i].Name));
            index.emplace(names.back(), i);
            // A claimed sum past 64 bits can only come from a forged directory.
            total = entries[i].Size > UINT64_MAX - total ? UINT64_MAX : total + entries[i].Size;
        }
    } catch (const std::bad_alloc &) {
        Close();
        Fail(std::string(archivename) + ": there is not enough memory to list the archive.");
        AssertCondition(0, "adr", __FILE__, __LINE__, lasterror.c_str(), 0);
        return FALSE;
    }
    LogPrintf("UNZIPPER::Open %s: %u entries, %llu bytes\n", archivename, unsigned(names.size()),
              static_cast<unsigned long long>(total));
    lasterror.clear();
    return TRUE;
}

uint64_t UNZIPPER::First(STRING &name)
{
    position = 0;
    return Next(name);
}

uint64_t UNZIPPER::Next(STRING &name)
{
    if (position >= names.size()) {
        name = "";
        return 0;
    }
    name = names[position].c_str();
    return archive.Entries()[position++].Size;
}

bool UNZIPPER::MakeFolders(const char *destination, const std::string &relative, std::string &error)
{
    // Folders known to exist are not asked for again: one stat per file adds up.
    std::string key = std::string(destination) + '\0' + relative;
    if (madefolders.count(key))
        return true;
    if (journal && !relative.empty()) {
        for (size_t cut = relative.find('/');; cut = relative.find('/', cut + 1)) {
            std::string level = relative.substr(0, cut);
            if (!UnzipExists(destination, level) && !journal->Creating(level, true, error))
                return false;
            if (cut == std::string::npos)
                break;
        }
    }
    if (!UnzipMakeFolders(destination, relative, error))
        return false;
    madefolders.insert(key);
    return true;
}

void UNZIPPER::Close()
{
    madefolders.clear();
    archive.Close();
    names.clear();
    index.clear();
    protectedfiles.clear();
    askfiles.clear();
    total = 0;
    position = 0;
}

int UNZIPPER::Extract(const char *entry, const char *destination, int *flag)
{
    try {
        return ExtractEntry(entry, destination, flag);
    } catch (const std::bad_alloc &) {
        return Fail("There is not enough memory to extract \"" + std::string(entry ? entry : "") + "\".");
    }
}

int UNZIPPER::ExtractEntry(const char *entry, const char *destination, int *flag)
{
    if (flag)
        *flag = 0;
    std::string name = Slashes(entry ? entry : "");
    auto found = index.find(name);
    if (found == index.end())
        return Fail("Entry \"" + name + "\" is not in the archive.");
    const ZIPENTRY &e = archive.Entries()[found->second];
    std::string reason;
    std::string relative = UnzipSafePath(name, reason);
    if (relative.empty() && !(e.IsDirectory && reason == "its name names no file"))
        return Fail("Entry \"" + name + "\" is refused: " + reason + ".");
    std::string error;
    if (!destination || !*destination)
        return Fail("No destination folder was given for entry \"" + name + "\".");
    if (!MakeFolders(destination, "", error))
        return Fail(error);

    for (const FIELD &f : protectedfiles) {
        if (UnzipSameName(f.path, relative) && UnzipExists(destination, relative)) {
            LogPrintf("UNZIPPER::Extract %s is protected and exists\n", name.c_str());
            lasterror.clear();
            return 1;
        }
    }
    for (const FIELD &f : askfiles) {
        if (UnzipSameName(f.path, relative) && UnzipExists(destination, relative)) {
            const std::string &subject = f.description.empty() ? name : f.description;
            if (!ask || !ask(askcontext, subject.c_str())) {
                lasterror.clear();
                return 1;
            }
            break;
        }
    }
    if (flag)
        *flag = 1;

    if (e.IsDirectory) {
        if (!MakeFolders(destination, relative, error))
            return Fail(error);
        lasterror.clear();
        return 1;
    }
    size_t slash = relative.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : relative.substr(0, slash);
    if (!MakeFolders(destination, folder, error))
        return Fail(error);
    // A new file is written in place; only one that exists goes through a temporary name.
    bool exists = UnzipExists(destination, relative);
    if (!exists && journal && !journal->Creating(relative, false, error))
        return Fail(error);
    UNZIPOUTFILE out;
    if (!out.Create(destination, relative, !exists, error)) {
        // A folder made earlier may have gone since.
        madefolders.clear();
        if (!MakeFolders(destination, folder, error) || !out.Create(destination, relative, !exists, error))
            return Fail(error);
    }
    std::string aside;
    if (exists && journal && !journal->Replacing(relative, aside, error))
        return Fail(error);
    if (!archive.Extract(found->second, out, error) || !out.Commit(e, error, aside.empty() ? nullptr : aside.c_str()))
        return Fail(error);
    lasterror.clear();
    return 1;
}
