// packager: checks setup.cfg against the product's folders, then packs "setup.fil" and
// "custom.fil" for the installer.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cfgcheck.h"
#include "folderwalk.h"
#include "keytable.h"
#include "ordercheck.h"
#include "packagerconfig.h"
#include "service/servicecfgcheck.h"
#include "setup/archive/unzipper.h"
#include "singlefile.h"
#include "zipwriter.h"

namespace {

const char USAGE[] =
    "Usage: packager [options] --product FOLDER SETUPFOLDER\n"
    "       packager --check-service FILE\n"
    "       packager [options] --check-order FOLDER\n"
    "       packager --reference setup.cfg|order.cfg\n"
    "\n"
    "Checks SETUPFOLDER/setup.cfg against the product's files, then packs FOLDER into\n"
    "setup.fil (and the --custom folder into custom.fil) in SETUPFOLDER. When the check\n"
    "finds an error, nothing is written.\n"
    "\n"
    "Options:\n"
    "  --product FOLDER   the files installed into the destination (setup.fil); required\n"
    "  --custom FOLDER    further files installed after them (custom.fil)\n"
    "  --config FILE      the setup.cfg to check (default SETUPFOLDER/setup.cfg)\n"
    "  --out FOLDER       where the archives go (default SETUPFOLDER)\n"
    "  --suffixes LIST    language suffixes of the language libraries, \",\" between them\n"
    "                     (default, from the language texts this packager was built with: %s)\n"
    "  --key NAME         a key of your own that a setup hook reads; may be repeated\n"
    "  --level N          deflate level 0 (store) to 9 (default 9)\n"
    "  --method M         deflate (default), deflate:LEVEL, zstd or zstd:LEVEL (1 to 22,\n"
    "                     default 19): zstd makes smaller archives that install faster;\n"
    "                     the installer reads both\n"
    "  --check            check only, write nothing\n"
    "  --strict           warnings count as errors\n"
    "  --encoding utf-8   the configuration files are UTF-8: converted to Windows-1252,\n"
    "                     the code page setup reads, and written to the --out folder\n"
    "                     (for setup.cfg: give the UTF-8 file with --config)\n"
    "  --check-order FOLDER  check FOLDER/order.cfg and every distributor file it names;\n"
    "                     with --out, copy them there once they pass\n"
    "  --check-service FILE  check a service.cfg as service.exe does, and nothing else\n"
    "  --reference FILE   print the reference of the keys of setup.cfg or of order.cfg\n"
    "                     and the distributor files (Markdown)\n"
    "  --single-file NAME.exe\n"
    "                     also write one program: setup.exe with the whole setup folder inside\n"
    "  --sign CERT.pfx    sign setup.exe and the setup*.dll libraries before they go into\n"
    "                     the single file, then the single file (with osslsigncode)\n"
    "  --sign-password-file FILE   the certificate's password (needed with --sign)\n"
    "  --timestamp URL    an RFC 3161 time-stamp server for the signatures\n"
    "  --help             this text\n"
    "\n"
    "SOURCE_DATE_EPOCH in the environment (seconds since 1970-01-01 UTC): no time stored\n"
    "in the archives is later than it, so a fresh checkout packs to the same bytes.\n"
    "\n"
    "Messages: \"FILE:LINE: error: ...\" or \"FILE:LINE: warning: ...\" (without LINE for\n"
    "the file as a whole); errors stop the packing, warnings do not.\n"
    "\n"
    "Exit codes:\n"
    "  0  checked (perhaps with warnings) and, unless --check, archives written\n"
    "  1  errors found (or warnings with --strict); nothing written\n"
    "  2  wrong command line\n"
    "  3  a folder or file could not be read, or an archive not written\n"
    "  4  signing failed (osslsigncode missing, wrong certificate or password, no time stamp)\n";

struct OPTIONS {
    std::string setup, product, custom, config, out, order, reference, encoding, service;
    bool outgiven = false;
    int64_t epoch = -1;
    std::string suffixes = PACKAGER_SUFFIXES;
    std::vector<std::string> keys;
    int level = 9;
    std::string method = "deflate";
    bool check = false, strict = false, help = false;
    std::string single;
    SIGNING signing;
};

bool ParseOptions(const std::vector<std::string> &args, OPTIONS &o, std::string &error)
{
    std::map<std::string, std::string *> valued = {{"--product", &o.product}, {"--custom", &o.custom},
                                                   {"--config", &o.config}, {"--out", &o.out},
                                                   {"--suffixes", &o.suffixes}, {"--check-order", &o.order},
                                                   {"--reference", &o.reference}, {"--encoding", &o.encoding},
                                                   {"--single-file", &o.single}, {"--sign", &o.signing.Certificate},
                                                   {"--sign-password-file", &o.signing.PasswordFile},
                                                   {"--timestamp", &o.signing.Timestamp},
                                                   {"--check-service", &o.service}};
    for (size_t i = 1; i < args.size(); i++) {
        const std::string &a = args[i];
        if (a == "--help" || a == "-h" || a == "/?") {
            o.help = true;
        } else if (a == "--check") {
            o.check = true;
        } else if (a == "--strict") {
            o.strict = true;
        } else if (valued.count(a) || a == "--key" || a == "--level" || a == "--method") {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            const std::string &v = args[++i];
            if (a == "--key") {
                o.keys.push_back(v);
            } else if (a == "--method") {
                PACKMETHOD m;
                if (!ParsePackMethod(v, m, error))
                    return false;
                o.method = v;
            } else if (a == "--level") {
                if (v.size() != 1 || v[0] < '0' || v[0] > '9') {
                    error = "--level takes 0 to 9, not " + v;
                    return false;
                }
                o.level = v[0] - '0';
            } else {
                *valued[a] = v;
            }
        } else if (a.size() > 1 && a[0] == '-') {
            error = "unknown option " + a;
            return false;
        } else if (o.setup.empty()) {
            o.setup = a;
        } else {
            error = "more than one setup folder: " + o.setup + ", " + a;
            return false;
        }
    }
    if (o.help || !o.service.empty())
        return true;
    if (!o.encoding.empty() && Lower(o.encoding) != "utf-8" && Lower(o.encoding) != "utf8") {
        error = "--encoding takes utf-8 (Windows-1252 is what setup reads, and the default), not " + o.encoding;
        return false;
    }
    if (!o.reference.empty()) {
        if (o.reference != "setup.cfg" && o.reference != "order.cfg") {
            error = "--reference takes setup.cfg or order.cfg, not " + o.reference;
            return false;
        }
        return true;
    }
    o.outgiven = !o.out.empty();
    if (!o.order.empty()) {
        if (!o.setup.empty() || !o.product.empty()) {
            error = "--check-order takes no setup folder and no --product";
            return false;
        }
        return true;
    }
    if (o.setup.empty() || o.product.empty()) {
        error = o.setup.empty() ? "no setup folder given" : "no --product folder given";
        return false;
    }
    if ((o.signing.Wanted() || !o.signing.Timestamp.empty()) && o.single.empty()) {
        error = "--sign and --timestamp sign the single file: give --single-file too";
        return false;
    }
    if (!o.signing.Timestamp.empty() && !o.signing.Wanted()) {
        error = "--timestamp stamps a signature: give --sign too";
        return false;
    }
    if (o.signing.Wanted() != !o.signing.PasswordFile.empty()) {
        error = o.signing.Wanted() ? "--sign needs --sign-password-file" : "--sign-password-file without --sign";
        return false;
    }
    bool ownconfig = !o.config.empty();
    if (o.config.empty())
        o.config = o.setup + "/setup.cfg";
    if (o.out.empty())
        o.out = o.setup;
    if (!o.encoding.empty() && (!ownconfig || SameFile(o.config, o.out + "/setup.cfg"))) {
        error = "--encoding utf-8 writes the converted setup.cfg into " + o.out + ": give the UTF-8 file with --config FILE from elsewhere";
        return false;
    }
    return true;
}

// SOURCE_DATE_EPOCH as the reproducible-builds convention has it: whole seconds since
// 1970-01-01 UTC. Unset: -1.
bool SourceDateEpoch(int64_t &epoch, std::string &error)
{
    const char *value = getenv("SOURCE_DATE_EPOCH");
    epoch = -1;
    if (!value)
        return true;
    std::string v = value;
    if (v.empty() || v.size() > 12 || v.find_first_not_of("0123456789") != std::string::npos) {
        error = "SOURCE_DATE_EPOCH=" + v + " is not a number of seconds since 1970-01-01";
        return false;
    }
    epoch = std::stoll(v);
    return true;
}

// The whole content or nothing: written beside path and moved over it.
bool WriteWhole(const std::string &path, const std::string &content, std::string &error)
{
    std::string temp = path + ".part";
    FILE *f = OpenPath(temp, "wb");
    if (!f) {
        error = temp + ": cannot be written";
        return false;
    }
    bool ok = fwrite(content.data(), 1, content.size(), f) == content.size();
    ok = fclose(f) == 0 && ok;
    if (!ok)
        error = temp + ": write failed";
    if (ok && MoveOver(temp, path, error))
        return true;
    RemoveFile(temp);
    return false;
}

bool ReadWhole(const std::string &path, STRING &bytes)
{
    FILE *f = OpenPath(path, "rb");
    if (!f)
        return false;
    std::string content;
    char block[65536];
    for (size_t n; (n = fread(block, 1, sizeof block, f)) > 0;)
        content.append(block, n);
    bool ok = !ferror(f);
    fclose(f);
    bytes.Make(static_cast<int>(content.size()), content.data());
    return ok;
}

std::vector<std::string> SplitList(const std::string &list)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!item.empty())
            out.push_back(item[0] == '.' ? item : "." + item);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return out;
}

struct REPORT {
    int errors = 0, warnings = 0;
    void Say(const std::string &where, int line, bool error, const std::string &text)
    {
        (error ? errors : warnings)++;
        std::string place = line > 0 ? where + ":" + std::to_string(line) : where;
        fprintf(stderr, "%s: %s: %s\n", place.c_str(), error ? "error" : "warning", text.c_str());
    }
};

// One archive's entries, with the installer's own rules for names applied.
bool ListArchive(const std::string &folder, std::vector<PACKENTRY> &entries, REPORT &report)
{
    std::vector<FOLDERITEM> items;
    std::string error;
    if (!ListFolder(folder, items, error)) {
        fprintf(stderr, "%s: error: %s\n", folder.c_str(), error.c_str());
        return false;
    }
    entries = PackList(folder, items);
    std::map<std::string, std::string> folded;
    uint64_t total = 0;
    for (const PACKENTRY &e : entries) {
        std::string reason;
        if (UnzipSafePath(e.Name, reason).empty())
            report.Say(folder + "/" + e.Name, 0, true, "the installer refuses this name: " + reason);
        auto [at, fresh] = folded.emplace(FoldName(e.Name), e.Name);
        if (!fresh)
            report.Say(folder + "/" + e.Name, 0, true, "differs from " + at->second + " only in case; Windows keeps one of them");
        total += e.Size;
    }
    if (total == 0)
        report.Say(folder, 0, true, "no file with any bytes in it: the installer stops at an archive whose sizes add up to 0");
    return true;
}

bool SetupHas(const std::string &setup, const std::string &name)
{
    size_t slash = name.rfind('/');
    std::string folder = slash == std::string::npos ? setup : setup + "/" + name.substr(0, slash);
    std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    std::vector<std::string> files = FilesIn(folder);
    return std::any_of(files.begin(), files.end(), [&](const std::string &f) { return FoldName(f) == FoldName(file); });
}

// --check-service: the check that service.exe makes of its service.cfg.
int CheckService(const std::string &file)
{
    FILE *f = OpenPath(file, "rb");
    if (!f) {
        fprintf(stderr, "%s: error: cannot be read\n", file.c_str());
        return 3;
    }
    std::string content;
    char block[65536];
    for (size_t n; (n = fread(block, 1, sizeof block, f)) > 0;)
        content.append(block, n);
    fclose(f);
    STRING bytes;
    bytes.Make(static_cast<int>(content.size()), content.data());
    std::vector<SERVICECFGMESSAGE> messages = CheckServiceCfg(bytes);
    int errors = 0;
    for (const SERVICECFGMESSAGE &m : messages) {
        errors += m.Error ? 1 : 0;
        fprintf(stderr, "%s\n", ToUtf8(ServiceCfgMessageLine(file, m, false)).c_str());
    }
    if (!messages.empty())
        fprintf(stderr, "%d error%s, %d warning%s\n", errors, errors == 1 ? "" : "s",
                static_cast<int>(messages.size()) - errors, messages.size() - errors == 1 ? "" : "s");
    return errors ? 1 : 0;
}

int Run(const OPTIONS &o)
{
    REPORT report;
    std::vector<PACKENTRY> product, custom;
    if (!ListArchive(o.product, product, report))
        return 3;
    if (!o.custom.empty() && !ListArchive(o.custom, custom, report))
        return 3;
    if (!IsFolder(o.setup)) {
        fprintf(stderr, "%s: error: not a folder\n", o.setup.c_str());
        return 3;
    }
    STRING bytes;
    if (!IsFile(o.config) || !ReadWhole(o.config, bytes)) {
        fprintf(stderr, "%s: error: cannot be read\n", o.config.c_str());
        return 3;
    }

    CFGFACTS facts;
    for (const auto *list : {&product, &custom})
        for (const PACKENTRY &e : *list)
            facts.ArchiveNames.push_back(e.Name);
    facts.SetupHas = [&](const std::string &name) { return SetupHas(o.setup, name); };
    facts.Suffixes = SplitList(o.suffixes);
    facts.OwnKeys = o.keys;
    facts.Utf8 = !o.encoding.empty();
    if (facts.Suffixes.empty())
        report.Say(o.config, 0, false, "no language suffixes known (give --suffixes): language variants are not checked");
    std::string ansi;
    for (const CFGMESSAGE &m : CheckSetupCfg(bytes, facts, &ansi))
        report.Say(o.config, m.Line, m.Error, m.Text);
    if (!SetupHas(o.setup, "setup.exe"))
        report.Say(o.setup, 0, false, "setup.exe is not in the setup folder yet");
    if (o.custom.empty() && IsFile(o.out + "/custom.fil"))
        report.Say(o.out + "/custom.fil", 0, false, "left from an earlier run; the installer extracts it too (remove it, or give --custom)");

    bool failed = report.errors > 0 || (o.strict && report.warnings > 0);
    if (report.errors || report.warnings)
        fprintf(stderr, "%d error%s, %d warning%s%s\n", report.errors, report.errors == 1 ? "" : "s", report.warnings,
                report.warnings == 1 ? "" : "s", failed ? "; nothing written" : "");
    if (failed)
        return 1;
    if (o.check)
        return 0;
    std::string error;
    PACKMETHOD method;
    ParsePackMethod(o.method, method, error);
    if (method.Method == ZIPFORMAT::METHOD_DEFLATED && o.method.find(':') == std::string::npos)
        method.Level = o.level;
    for (auto *list : {&product, &custom})
        for (PACKENTRY &e : *list)
            if (o.epoch >= 0 && e.ModTime > o.epoch)
                e.ModTime = o.epoch;
    if (!WriteArchive(product, o.out + "/setup.fil", method, error) ||
        (!o.custom.empty() && !WriteArchive(custom, o.out + "/custom.fil", method, error))) {
        fprintf(stderr, "error: %s\n", error.c_str());
        return 3;
    }
    // Last, so that a setup.cfg converted for these archives never lies beside older ones.
    if (facts.Utf8 && !WriteWhole(o.out + "/setup.cfg", ansi, error)) {
        fprintf(stderr, "error: %s\n", error.c_str());
        return 3;
    }
    printf("%s/setup.fil: %u entries\n", o.out.c_str(), static_cast<unsigned>(product.size()));
    if (!o.custom.empty())
        printf("%s/custom.fil: %u entries\n", o.out.c_str(), static_cast<unsigned>(custom.size()));
    if (!o.single.empty()) {
        SINGLEFILEJOB job{o.single, o.setup, o.out, o.signing, facts.Utf8 ? o.out + "/setup.cfg" : std::string()};
        std::vector<std::string> notes;
        std::string summary;
        int rc = WriteSingleFile(job, notes, summary, error);
        for (const std::string &n : notes)
            fprintf(stderr, "%s\n", n.c_str());
        if (rc != 0) {
            fprintf(stderr, "%s: error: %s\n", o.single.c_str(), error.c_str());
            return rc;
        }
        printf("%s\n", summary.c_str());
    }
    return 0;
}

int RunOrder(const OPTIONS &o)
{
    if (!IsFolder(o.order)) {
        fprintf(stderr, "%s: error: not a folder\n", o.order.c_str());
        return 3;
    }
    if (o.outgiven && !IsFolder(o.out)) {
        fprintf(stderr, "%s: error: not a folder\n", o.out.c_str());
        return 3;
    }
    ORDERFACTS facts;
    facts.Suffixes = SplitList(o.suffixes);
    facts.Utf8 = !o.encoding.empty();
    std::vector<std::string> present = FilesIn(o.order);
    facts.Read = [&](const std::string &name, STRING &bytes) {
        // Beside order.cfg, found as Windows finds it: without regard to case.
        std::string file = ToUtf8(name);
        for (const std::string &f : present)
            if (FoldName(f) == FoldName(file))
                return ReadWhole(o.order + "/" + f, bytes);
        return false;
    };
    REPORT report;
    std::vector<ORDERFILE> files = CheckOrderFolder(facts);
    for (const ORDERFILE &f : files)
        for (const CFGMESSAGE &m : f.Messages)
            report.Say(o.order + "/" + ToUtf8(f.Name), m.Line, m.Error, m.Text);
    bool failed = report.errors > 0 || (o.strict && report.warnings > 0);
    if (report.errors || report.warnings)
        fprintf(stderr, "%d error%s, %d warning%s%s\n", report.errors, report.errors == 1 ? "" : "s", report.warnings,
                report.warnings == 1 ? "" : "s", failed && o.outgiven ? "; nothing written" : "");
    if (failed)
        return 1;
    if (!o.outgiven || o.check)
        return 0;
    if (SameFile(o.order + "/order.cfg", o.out + "/order.cfg")) {
        if (!facts.Utf8)
            return 0;
        fprintf(stderr, "%s: error: --encoding utf-8 would convert the files in place; give another --out folder\n", o.out.c_str());
        return 1;
    }
    std::string error;
    for (const ORDERFILE &f : files) {
        STRING raw;
        facts.Read(f.Name, raw);
        std::string content = facts.Utf8 ? f.Ansi : Str(raw);
        if (!WriteWhole(o.out + "/" + ToUtf8(f.Name), content, error)) {
            fprintf(stderr, "error: %s\n", error.c_str());
            return 3;
        }
    }
    printf("%s: order.cfg and %u distributor file%s\n", o.out.c_str(), static_cast<unsigned>(files.size() - 1),
           files.size() == 2 ? "" : "s");
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    OPTIONS o;
    std::string error;
    if (!ParseOptions(ProgramArguments(argc, argv), o, error)) {
        fprintf(stderr, "packager: %s (see --help)\n", error.c_str());
        return 2;
    }
    if (o.help) {
        printf(USAGE, *PACKAGER_SUFFIXES ? PACKAGER_SUFFIXES : "none");
        return 0;
    }
    if (!o.service.empty())
        return CheckService(o.service);
    if (o.reference == "setup.cfg") {
        fputs(KeyReference(CFG_SETUP).c_str(), stdout);
        return 0;
    }
    if (o.reference == "order.cfg") {
        printf("## order.cfg\n\n%s## Distributor files\n\n%s", KeyReference(CFG_ORDER).c_str(),
               KeyReference(CFG_DISTRIBUTOR).c_str());
        return 0;
    }
    if (!SourceDateEpoch(o.epoch, error)) {
        fprintf(stderr, "packager: %s\n", error.c_str());
        return 2;
    }
    return o.order.empty() ? Run(o) : RunOrder(o);
}
