#include "setup/archive/unzipper.h"

#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <unordered_set>

#include "corvid/base/arvex.h"
#include "corvid/base/fields.h"
#include "setup/archive/payload.h"
#include "setup/archive/unzippool.h"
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

bool UNZIPPER::MakeFolders(const char *destination, const std::string &relative, std::string &error,
                           std::vector<std::string> *made)
{
    // Folders known to exist are not asked for again: one stat per file adds up. Each
    // level on its own, top first, so that the ones made now are known.
    std::string base = std::string(destination) + '\0';
    if (madefolders.count(base + relative))
        return true;
    size_t end = 0;
    do {
        end = relative.empty() ? 0 : relative.find('/', end + 1);
        std::string part = relative.substr(0, end);
        if (madefolders.count(base + part))
            continue;
        // The journal hears of a folder before it is made.
        if (journal && !part.empty() && !UnzipExists(destination, part) && !journal->Creating(part, true, error))
            return false;
        bool created = false;
        if (!UnzipMakeFolders(destination, part, error, &created))
            return false;
        if (created && made && !part.empty())
            made->push_back(part);
        // The first file into a folder: what a killed run left there goes first.
        int cleared = created ? 0 : UnzipClearLeftovers(destination, part);
        if (cleared)
            LogPrintf("UNZIPPER: %d temporary files of an interrupted extraction removed from %s/%s\n", cleared,
                      destination, part.c_str());
        madefolders.insert(base + part);
    } while (end != std::string::npos && end != 0);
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
    return ExtractIndex(found->second, destination, flag);
}

struct UNZIPPER::WRITE {
    bool ok = false;
    bool created = false;    // the file was made (a failure came later)
    bool published = false;  // a file that did not exist was made at the target
    std::unique_ptr<UNZIPOUTFILE> held;  // written beside a target that exists
    std::string error;
};

int UNZIPPER::ExtractIndex(size_t i, const char *destination, int *flag)
{
    try {
        return ExtractAt(i, destination, flag);
    } catch (const std::bad_alloc &) {
        if (flag)
            *flag = 0;
        return Fail("There is not enough memory to extract \"" + names[i] + "\".");
    }
}

int UNZIPPER::ExtractAt(size_t i, const char *destination, int *flag)
{
    int skipflag = 0;
    PLAN plan;
    STEP step = Prepare(i, destination, plan, skipflag);
    if (flag)
        *flag = skipflag;
    if (step == STEP_FAILED)
        return 0;
    if (step == STEP_WRITE) {
        WRITE w;
        WriteFile(archive, i, destination, plan, decoder, false, w);
        if (!w.ok && !w.created) {
            // A folder made earlier may have gone since.
            madefolders.clear();
            size_t slash = plan.relative.rfind('/');
            std::string error;
            if (!MakeFolders(destination, slash == std::string::npos ? std::string() : plan.relative.substr(0, slash),
                             error))
                return Fail(error);
            w = WRITE();
            WriteFile(archive, i, destination, plan, decoder, false, w);
        }
        if (!w.ok)
            return Fail(w.error);
    }
    lasterror.clear();
    return 1;
}

UNZIPPER::STEP UNZIPPER::Prepare(size_t i, const char *destination, PLAN &plan, int &flag)
{
    flag = 0;
    const std::string &name = names[i];
    const ZIPENTRY &e = archive.Entries()[i];
    std::string reason;
    std::string &relative = plan.relative;
    relative = UnzipSafePath(name, reason);
    if (relative.empty() && !(e.IsDirectory && reason == "its name names no file")) {
        Fail("Entry \"" + name + "\" is refused: " + reason + ".");
        return STEP_FAILED;
    }
    std::string error;
    if (!destination || !*destination) {
        Fail("No destination folder was given for entry \"" + name + "\".");
        return STEP_FAILED;
    }
    if (!MakeFolders(destination, "", error)) {
        Fail(error);
        return STEP_FAILED;
    }
    for (const FIELD &f : protectedfiles) {
        if (UnzipSameName(f.path, relative) && UnzipExists(destination, relative)) {
            LogPrintf("UNZIPPER::Extract %s is protected and exists\n", name.c_str());
            return STEP_DONE;
        }
    }
    for (const FIELD &f : askfiles) {
        if (UnzipSameName(f.path, relative) && UnzipExists(destination, relative)) {
            const std::string &subject = f.description.empty() ? name : f.description;
            if (!ask || !ask(askcontext, subject.c_str()))
                return STEP_DONE;
            break;
        }
    }
    flag = 1;
    if (e.IsDirectory) {
        if (!MakeFolders(destination, relative, error, &plan.made)) {
            Fail(error);
            return STEP_FAILED;
        }
        return STEP_DONE;
    }
    size_t slash = relative.rfind('/');
    if (!MakeFolders(destination, slash == std::string::npos ? std::string() : relative.substr(0, slash), error,
                     &plan.made)) {
        Fail(error);
        return STEP_FAILED;
    }
    // A new file is written in place; only one that exists goes through a temporary name.
    plan.exists = UnzipExists(destination, relative);
    if (journal && !(plan.exists ? journal->Replacing(relative, plan.aside, error)
                                 : journal->Creating(relative, false, error))) {
        Fail(error);
        return STEP_FAILED;
    }
    return STEP_WRITE;
}

void UNZIPPER::WriteFile(const ZIPARCHIVE &archive, size_t i, const char *destination, const PLAN &plan,
                         ZIPDECODER &decoder, bool defer, WRITE &result)
{
    try {
        std::unique_ptr<UNZIPOUTFILE> out(new UNZIPOUTFILE);
        const ZIPENTRY &e = archive.Entries()[i];
        result.created = out->Create(destination, plan.relative, !plan.exists, result.error);
        if (!result.created || !archive.Extract(i, *out, decoder, result.error))
            return;
        if (!plan.exists) {
            result.ok = result.published = out->Commit(e, result.error);
        } else if (defer) {
            result.ok = out->Finish(e, result.error);
            if (result.ok)
                result.held = std::move(out);
        } else {
            result.ok = out->Commit(e, result.error, plan.aside.empty() ? nullptr : plan.aside.c_str());
        }
    } catch (const std::bad_alloc &) {
        result.ok = false;
        result.created = true;
        result.error = "There is not enough memory to extract \"" + archive.Entries()[i].Name + "\".";
    }
}

int UNZIPPER::ExtractAll(const char *destination, const UNZIPRUN &run, unsigned threads)
{
    if (threads == 0)
        threads = UnzipThreadCount();
    LogPrintf("UNZIPPER::ExtractAll: %u entries on %u thread%s\n", unsigned(names.size()), threads, threads == 1 ? "" : "s");
    if (threads > 1 && names.size() > 1) {
        try {
            return ExtractParallel(destination, run, threads);
        } catch (const std::bad_alloc &) {
            return Fail("There is not enough memory to extract the archive.");
        }
    }
    // By position, not by name: of two entries of one name, the later one wins.
    for (size_t i = 0; i < names.size(); i++) {
        int flag = 0;
        while (!ExtractIndex(i, destination, &flag))
            if (!run.Retry(i))
                return 0;
        if (!run.Done(i, flag))
            return 0;
    }
    return 1;
}

namespace {

// The keys under which an entry may be in the way of another: its own path and the
// folders above it, folded as the file system compares names.
struct ENTRYKEYS {
    std::string target;
    std::vector<std::string> folders;
};

ENTRYKEYS KeysOf(const std::string &relative)
{
    ENTRYKEYS k;
    k.target = UnzipFoldName(relative);
    for (size_t slash = k.target.find('/'); slash != std::string::npos; slash = k.target.find('/', slash + 1))
        k.folders.push_back(k.target.substr(0, slash));
    return k;
}

}  // namespace

int UNZIPPER::ExtractParallel(const char *destination, const UNZIPRUN &run, unsigned threads)
{
    struct SLOT {
        size_t index = 0;
        int flag = 0;
        bool failed = false;  // Prepare failed, for the reason kept here
        std::string preparederror;
        bool queued = false;
        size_t ticket = 0;
        PLAN plan;
        ENTRYKEYS keys;
        WRITE write;
    };
    std::vector<std::unique_ptr<ZIPDECODER>> decoders;
    for (unsigned t = 0; t < threads; t++)
        decoders.emplace_back(new ZIPDECODER);
    std::deque<SLOT> window;
    std::unordered_multiset<std::string> busytargets, busyfolders;
    const size_t limit = size_t(threads) * 2;
    const std::string dest = destination ? destination : "";
    // Declared last, so that it is gone (its jobs finished) before what they use.
    UNZIPPOOL pool(threads);

    auto release = [&](const SLOT &s) {
        busytargets.erase(busytargets.find(s.keys.target));
        for (const std::string &f : s.keys.folders)
            busyfolders.erase(busyfolders.find(f));
    };
    // The run ends at the oldest entry: what the entries after it made is taken back,
    // so the folder holds what the run on one thread would have left.
    auto giveup = [&]() {
        for (size_t k = window.size(); k-- > 1;) {
            SLOT &s = window[k];
            if (s.queued) {
                pool.Wait(s.ticket);
                if (s.write.published)
                    UnzipRemoveFile(destination, s.plan.relative);
                s.write.held.reset();
            }
            for (size_t f = s.plan.made.size(); f-- > 0;)
                UnzipRemoveFolder(destination, s.plan.made[f]);
        }
        madefolders.clear();
        return 0;
    };
    // The oldest entry reported, after the retries it needs; false ends the run.
    auto finisholdest = [&]() {
        SLOT &s = window.front();
        bool ok = true;
        if (s.failed) {
            lasterror = s.preparederror;
            ok = false;
        } else if (s.queued) {
            pool.Wait(s.ticket);
            release(s);
            s.queued = false;
            ok = s.write.ok;
            if (ok && s.write.held) {
                // Over a file that exists, in the entries' order.
                std::string error;
                const char *aside = s.plan.aside.empty() ? nullptr : s.plan.aside.c_str();
                ok = s.write.held->Commit(archive.Entries()[s.index], error, aside);
                s.write.held.reset();
                if (!ok)
                    Fail(error);
            } else if (!ok && !s.write.created) {
                // As on one thread: the folders are made again once before it fails.
                ok = ExtractIndex(s.index, destination, &s.flag) == 1;
            } else if (!ok) {
                Fail(s.write.error);
            }
        }
        while (!ok) {
            if (!run.Retry(s.index))
                return false;
            ok = ExtractIndex(s.index, destination, &s.flag) == 1;
        }
        lasterror.clear();
        if (!run.Done(s.index, s.flag))
            return false;
        window.pop_front();
        return true;
    };
    auto inway = [&](const ENTRYKEYS &k) {
        if (busytargets.count(k.target) || busyfolders.count(k.target))
            return true;
        for (const std::string &f : k.folders)
            if (busytargets.count(f))
                return true;
        return false;
    };
    auto asks = [&](const std::string &relative) {
        for (const FIELD &f : askfiles)
            if (UnzipSameName(f.path, relative))
                return true;
        return false;
    };

    size_t next = 0;
    while (next < names.size() || !window.empty()) {
        bool halted = !window.empty() && window.back().failed;  // nothing begins after a failure
        if (next < names.size() && window.size() < limit && !halted) {
            std::string reason, safe = UnzipSafePath(names[next], reason);
            ENTRYKEYS keys = KeysOf(safe);
            // An entry in the way of one in the air, or one that may ask its question,
            // waits until the entries before it are done.
            if (!window.empty() && !safe.empty() && (inway(keys) || asks(safe))) {
                if (!finisholdest())
                    return giveup();
                continue;
            }
            window.emplace_back();
            SLOT &q = window.back();
            q.index = next++;
            STEP step = Prepare(q.index, destination, q.plan, q.flag);
            if (step == STEP_FAILED) {
                q.failed = true;
                q.preparederror = lasterror;
            } else if (step == STEP_WRITE) {
                q.queued = true;
                q.keys = std::move(keys);
                busytargets.insert(q.keys.target);
                for (const std::string &f : q.keys.folders)
                    busyfolders.insert(f);
                const ZIPARCHIVE &a = archive;
                q.ticket = pool.Submit([&a, &q, &decoders, &dest](unsigned worker) {
                    WriteFile(a, q.index, dest.c_str(), q.plan, *decoders[worker], true, q.write);
                });
            }
            continue;
        }
        if (!finisholdest())
            return giveup();
    }
    return 1;
}
