#include "singlefile.h"

#include <algorithm>
#include <cstring>

#include "cfgcheck.h"
#include "folderwalk.h"
#include "setup/archive/payload.h"

namespace {

bool ReadWhole(const std::string &path, std::string &bytes, std::string &error)
{
    FILE *f = OpenPath(path, "rb");
    if (!f) {
        error = path + ": cannot be read";
        return false;
    }
    bytes.clear();
    char block[65536];
    for (size_t n; (n = fread(block, 1, sizeof block, f)) > 0;)
        bytes.append(block, n);
    bool ok = !ferror(f);
    fclose(f);
    if (!ok)
        error = path + ": cannot be read";
    return ok;
}

bool FileSize(const std::string &path, uint64_t &size)
{
    FILE *f = OpenPath(path, "rb");
    if (!f)
        return false;
#ifdef _WIN32
    bool ok = _fseeki64(f, 0, SEEK_END) == 0;
    int64_t end = ok ? _ftelli64(f) : -1;
#else
    bool ok = fseeko(f, 0, SEEK_END) == 0;
    int64_t end = ok ? int64_t(ftello(f)) : -1;
#endif
    fclose(f);
    size = end < 0 ? 0 : uint64_t(end);
    return end >= 0;
}

std::string BaseName(const std::string &path)
{
    size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string FindIn(const std::vector<std::string> &files, const std::string &name)
{
    for (const std::string &f : files)
        if (FoldName(f) == FoldName(name))
            return f;
    return std::string();
}

bool IsLibraryToSign(const std::string &name)
{
    std::string folded = FoldName(name);
    return folded.size() > 9 && folded.compare(0, 5, "setup") == 0 && folded.compare(folded.size() - 4, 4, ".dll") == 0;
}

// A payload file: its name inside, where its bytes come from, and how many there are.
struct SOURCEFILE {
    PAYLOAD::ITEM Item;
    std::string Path;   // read from here, or
    std::string Bytes;  // these bytes when Path is empty
};

class OUTPUT {
public:
    explicit OUTPUT(const std::string &path) : path(path), file(OpenPath(path, "wb")) {}
    ~OUTPUT()
    {
        if (file)
            fclose(file);
    }
    OUTPUT(const OUTPUT &) = delete;
    OUTPUT &operator=(const OUTPUT &) = delete;
    bool Ok() const { return file && ok; }
    void Write(const void *data, size_t size, PAYLOAD::SHA256 *hash)
    {
        if (!file || size == 0)
            return;
        ok = ok && fwrite(data, 1, size, file) == size;
        if (hash)
            hash->Update(data, size);
        written += size;
    }
    bool Copy(const std::string &from, PAYLOAD::SHA256 &hash, std::string &error)
    {
        FILE *in = OpenPath(from, "rb");
        if (!in) {
            error = from + ": cannot be read";
            return false;
        }
        char block[65536];
        for (size_t n; (n = fread(block, 1, sizeof block, in)) > 0;)
            Write(block, n, &hash);
        bool readok = !ferror(in);
        fclose(in);
        if (!readok)
            error = from + ": cannot be read";
        return readok;
    }
    bool Close()
    {
        bool closed = file && fclose(file) == 0;
        file = nullptr;
        return closed && ok;
    }
    uint64_t Written() const { return written; }

private:
    std::string path;
    FILE *file;
    bool ok = true;
    uint64_t written = 0;
};

// Temporary files beside the output, removed whatever happens.
struct SCRATCH {
    std::vector<std::string> files;
    ~SCRATCH()
    {
        for (const std::string &f : files)
            RemoveFile(f);
    }
    std::string Make(const std::string &output, const std::string &what)
    {
        files.push_back(output + "." + what + ".tmp");
        return files.back();
    }
};

uint32_t Get32(const std::string &s, uint64_t at)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s.data()) + at;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The stub as it was before a signature: the image up to the certificate table, the
// table's entry cleared, padded to 8 bytes so that signing adds no padding of its own.
bool UnsignedStub(const std::string &stub, std::string &plain, std::string &error)
{
    PAYLOAD::PEINFO pe;
    if (!PAYLOAD::ParsePe(reinterpret_cast<const unsigned char *>(stub.data()), stub.size(), pe, error)) {
        error = "setup.exe: " + error;
        return false;
    }
    if (pe.StringTableAt != 0 && pe.StringTableAt + 4 <= stub.size())
        PAYLOAD::ExtendImage(pe, Get32(stub, pe.StringTableAt));
    uint64_t end = 0;
    if (!PAYLOAD::ContentEnd(pe, stub.size(), end, error)) {
        error = "setup.exe: " + error;
        return false;
    }
    if (end > pe.ImageEnd + 7) {
        error = "setup.exe: data follows the program (is it a single file already?); give the plain setup.exe";
        return false;
    }
    plain = stub.substr(0, size_t(end));
    PAYLOAD::STUBRECIPE cleared;
    PAYLOAD::ApplyRecipeHeader(pe, cleared, reinterpret_cast<unsigned char *>(&plain[0]), plain.size());
    // The checksum stays as the linker wrote it.
    memcpy(&plain[size_t(pe.ChecksumAt)], stub.data() + pe.ChecksumAt, 4);
    plain.append((8 - plain.size() % 8) % 8, '\0');
    return true;
}

// How the running file turns its first bytes (plain, with whatever the final signature
// changed in the header) back into stub: stub's header values and its bytes behind plain.
bool MakeRecipe(const std::string &plain, const std::string &stub, PAYLOAD::STUBRECIPE &r, std::string &error)
{
    PAYLOAD::PEINFO pe;
    PAYLOAD::ParsePe(reinterpret_cast<const unsigned char *>(plain.data()), plain.size(), pe, error);
    error = "the signed setup.exe differs from the plain one beyond its header";
    // Unsigned, the stub is the plain image without the padding behind it.
    size_t image = std::min(plain.size(), stub.size());
    for (size_t i = image; i < plain.size(); i++)
        if (plain[i] != '\0')
            return false;
    for (size_t i = 0; i < image; i++) {
        bool field = (i >= pe.ChecksumAt && i < pe.ChecksumAt + 4) || (i >= pe.CertEntryAt && i < pe.CertEntryAt + 8);
        if (!field && plain[i] != stub[i])
            return false;
    }
    r.Checksum = Get32(stub, pe.ChecksumAt);
    r.CertOffset = Get32(stub, pe.CertEntryAt);
    r.CertSize = Get32(stub, pe.CertEntryAt + 4);
    r.ImageLength = uint32_t(image);
    r.Tail = stub.substr(image);
    PAYLOAD::SHA256 hash;
    hash.Update(stub.data(), stub.size());
    hash.Final(r.Sha256);
    error.clear();
    return true;
}

}  // namespace

int WriteSingleFile(const SINGLEFILEJOB &job, std::vector<std::string> &notes, std::string &summary, std::string &error)
{
    std::vector<std::string> files = FilesIn(job.SetupFolder);
    std::string stubname = FindIn(files, "setup.exe");
    if (stubname.empty()) {
        error = job.SetupFolder + ": no setup.exe to make the single file from";
        return 3;
    }
    std::string given, plain;
    if (!ReadWhole(job.SetupFolder + "/" + stubname, given, error))
        return 3;
    if (!UnsignedStub(given, plain, error))
        return 3;

    SCRATCH scratch;
    std::string stub = given;
    if (job.Signing.Wanted()) {
        std::string in = scratch.Make(job.Output, "stub"), out = scratch.Make(job.Output, "stub-signed");
        FILE *f = OpenPath(in, "wb");
        bool written = f && fwrite(plain.data(), 1, plain.size(), f) == plain.size();
        if (f && fclose(f) != 0)
            written = false;
        if (!written) {
            error = in + ": cannot be written";
            return 3;
        }
        if (!SignFile(job.Signing, in, out, error))
            return 4;
        if (!ReadWhole(out, stub, error))
            return 3;
    }
    PAYLOAD::STUBRECIPE recipe;
    if (!MakeRecipe(plain, stub, recipe, error))
        return 3;

    std::vector<SOURCEFILE> sources;
    SOURCEFILE recipefile;
    recipefile.Item.Kind = PAYLOAD::FILE_STUB;
    recipefile.Item.Name = "setup.exe";
    recipefile.Bytes = PAYLOAD::RecipeBytes(recipe);
    sources.push_back(recipefile);

    if (!job.Config.empty() && FindIn(files, "setup.cfg").empty())
        files.push_back("setup.cfg");
    std::sort(files.begin(), files.end());
    std::string outputname = BaseName(job.Output);
    for (const std::string &name : files) {
        std::string folded = FoldName(name);
        if (folded == "setup.exe" || folded == "setup.fil" || folded == "custom.fil" ||
            folded == FoldName(outputname) || (folded.size() > 4 && folded.compare(folded.size() - 4, 4, ".tmp") == 0))
            continue;
        SOURCEFILE s;
        s.Item.Kind = PAYLOAD::FILE_PLACED;
        s.Item.Name = name;
        s.Path = job.SetupFolder + "/" + name;
        if (folded == "setup.cfg" && !job.Config.empty())
            s.Path = job.Config;
        if (job.Signing.Wanted() && IsLibraryToSign(name)) {
            std::string signedcopy = scratch.Make(job.Output, name);
            if (!SignFile(job.Signing, s.Path, signedcopy, error))
                return 4;
            s.Path = signedcopy;
        }
        sources.push_back(s);
    }
    for (const char *archive : {"setup.fil", "custom.fil"}) {
        std::string found = FindIn(FilesIn(job.Archives), archive);
        if (found.empty()) {
            if (strcmp(archive, "setup.fil") == 0) {
                error = job.Archives + ": no setup.fil";
                return 3;
            }
            continue;
        }
        SOURCEFILE s;
        s.Item.Kind = PAYLOAD::FILE_ARCHIVE;
        s.Item.Name = archive;
        s.Path = job.Archives + "/" + found;
        sources.push_back(s);
    }

    // Offsets from the payload's start: the directory, then each file in turn.
    std::vector<PAYLOAD::ITEM> items;
    for (const SOURCEFILE &s : sources)
        items.push_back(s.Item);
    uint64_t at = PAYLOAD::DirectorySize(items);
    for (size_t i = 0; i < sources.size(); i++) {
        std::string bytes;
        uint64_t size = sources[i].Bytes.size();
        if (!sources[i].Path.empty()) {
            if (!FileSize(sources[i].Path, size)) {
                error = sources[i].Path + ": cannot be read";
                return 3;
            }
        }
        items[i].Offset = at;
        items[i].Size = size;
        at += size;
    }

    std::string temp = scratch.Make(job.Output, "new");
    PAYLOAD::TRAILER trailer;
    {
        OUTPUT out(temp);
        PAYLOAD::SHA256 hash;
        out.Write(plain.data(), plain.size(), nullptr);
        std::string directory = PAYLOAD::DirectoryBytes(items);
        out.Write(directory.data(), directory.size(), &hash);
        for (size_t i = 0; i < sources.size(); i++) {
            uint64_t before = out.Written();
            if (sources[i].Path.empty())
                out.Write(sources[i].Bytes.data(), sources[i].Bytes.size(), &hash);
            else if (!out.Copy(sources[i].Path, hash, error))
                return 3;
            if (out.Written() - before != items[i].Size) {
                error = sources[i].Path + ": changed while it was packed";
                return 3;
            }
        }
        // The whole file a multiple of 8 bytes, so that a signature adds no padding.
        std::string pad(size_t((8 - (out.Written() + PAYLOAD::TRAILER_SIZE) % 8) % 8), '\0');
        out.Write(pad.data(), pad.size(), &hash);
        trailer.Start = plain.size();
        trailer.Size = out.Written() - plain.size();
        hash.Final(trailer.Sha256);
        std::string t = PAYLOAD::TrailerBytes(trailer);
        out.Write(t.data(), t.size(), nullptr);
        if (!out.Close()) {
            error = temp + ": cannot be written";
            return 3;
        }
    }
    std::string finished = temp;
    if (job.Signing.Wanted()) {
        finished = scratch.Make(job.Output, "signed");
        if (!SignFile(job.Signing, temp, finished, error))
            return 4;
    }
    if (!MoveOver(finished, job.Output, error))
        return 3;

    summary = job.Output + ": " + std::to_string(sources.size() - 1) + " files and the setup program (" +
              std::to_string(plain.size()) + " bytes), payload " + std::to_string(trailer.Size) + " bytes" +
              (job.Signing.Wanted() ? ", signed" : "");
    for (const std::string &name : files)
        if (FoldName(name) == FoldName(outputname))
            notes.push_back(job.SetupFolder + "/" + name + ": the output itself, not packed");
    return 0;
}
