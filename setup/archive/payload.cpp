#include "setup/archive/payload.h"

#include <gcrypt.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace PAYLOAD {

namespace {

const char TRAILER_MAGIC[8] = {'A', 'R', 'V', 'X', 'S', 'F', 'X', '1'};
const char DIRECTORY_MAGIC[8] = {'A', 'R', 'V', 'X', 'P', 'A', 'Y', '1'};
const uint32_t TRAILER_VERSION = 1;
const size_t DIRECTORY_HEAD = 16;  // magic, count, reserved
const size_t ITEM_HEAD = 24;       // kind, 0, name length, 0, offset, size
const size_t RECIPE_HEAD = 16 + SHA256_SIZE;

uint16_t Get16(const unsigned char *p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Get32(const unsigned char *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint64_t Get64(const unsigned char *p) { return uint64_t(Get32(p)) | uint64_t(Get32(p + 4)) << 32; }
void Put16(std::string &s, uint16_t v) { s += char(v & 0xff), s += char(v >> 8); }
void Put32(std::string &s, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        s += char(v >> (8 * i) & 0xff);
}
void Put64(std::string &s, uint64_t v)
{
    Put32(s, uint32_t(v));
    Put32(s, uint32_t(v >> 32));
}
void Set32(unsigned char *p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (unsigned char)(v >> (8 * i) & 0xff);
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameName(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// A name that can only mean a file of the private folder itself.
bool PlainName(const std::string &name, std::string &reason)
{
    if (name.empty() || name.size() > MAX_NAME) {
        reason = "a name is empty or too long";
        return false;
    }
    for (unsigned char c : name) {
        if (c < 32 || strchr("\\/:*?\"<>|", c)) {
            reason = "the name \"" + name + "\" holds a character no file name may hold";
            return false;
        }
    }
    if (name == "." || name == ".." || name.back() == '.' || name.back() == ' ') {
        reason = "the name \"" + name + "\" names no file";
        return false;
    }
    std::string stem = name.substr(0, name.find('.'));
    for (char &c : stem)
        c = Lower(c);
    static const char *const devices[] = {"con", "prn", "aux", "nul", "com1", "com2", "com3", "com4", "com5",
                                          "com6", "com7", "com8", "com9", "lpt1", "lpt2", "lpt3", "lpt4",
                                          "lpt5", "lpt6", "lpt7", "lpt8", "lpt9", "conin$", "conout$"};
    for (const char *d : devices) {
        if (stem == d) {
            reason = "the name \"" + name + "\" is a device";
            return false;
        }
    }
    return true;
}

std::mutex PartsLock;
std::vector<PART> &Parts()
{
    static std::vector<PART> parts;
    return parts;
}

}  // namespace

bool ParsePe(const unsigned char *head, size_t size, PEINFO &pe, std::string &error)
{
    pe = PEINFO();
    error = "the program's header is not that of a 32-bit Windows program";
    if (size < 64 || head[0] != 'M' || head[1] != 'Z')
        return false;
    uint32_t peat = Get32(head + 60);
    if (peat > size || size - peat < 24 || memcmp(head + peat, "PE\0\0", 4) != 0)
        return false;
    const unsigned char *file = head + peat + 4;
    uint16_t sections = Get16(file + 2);
    uint16_t optsize = Get16(file + 16);
    uint64_t opt = uint64_t(peat) + 24;
    // PE32 optional header: magic 0x10b, the checksum at 64, sixteen directories at 96.
    if (optsize < 96 + 5 * 8 || opt + optsize > size || Get16(head + opt) != 0x10b)
        return false;
    uint32_t directories = Get32(head + opt + 92);
    if (directories < 5)
        return false;
    pe.ChecksumAt = opt + 64;
    pe.CertEntryAt = opt + 96 + 4 * 8;
    pe.CertOffset = Get32(head + pe.CertEntryAt);
    pe.CertSize = Get32(head + pe.CertEntryAt + 4);
    uint64_t table = opt + optsize;
    if (table + uint64_t(sections) * 40 > size)
        return false;
    pe.ImageEnd = Get32(head + opt + 60);  // the size of the headers
    for (uint16_t i = 0; i < sections; i++) {
        const unsigned char *s = head + table + 40 * i;
        uint64_t end = uint64_t(Get32(s + 20)) + Get32(s + 16);
        if (Get32(s + 16) != 0 && end > pe.ImageEnd)
            pe.ImageEnd = end;
    }
    uint32_t symbols = Get32(file + 8), count = Get32(file + 12);
    if (symbols != 0)
        pe.StringTableAt = uint64_t(symbols) + uint64_t(count) * 18;
    error.clear();
    return true;
}

void ExtendImage(PEINFO &pe, uint32_t stringtablelength)
{
    if (pe.StringTableAt != 0 && pe.StringTableAt + stringtablelength > pe.ImageEnd)
        pe.ImageEnd = pe.StringTableAt + stringtablelength;
}

bool ContentEnd(const PEINFO &pe, uint64_t filesize, uint64_t &end, std::string &error)
{
    end = filesize;
    if (pe.CertOffset == 0 && pe.CertSize == 0)
        return true;
    if (pe.CertOffset < pe.ImageEnd || uint64_t(pe.CertOffset) + pe.CertSize != filesize) {
        error = "the program's signature does not end the file";
        return false;
    }
    end = pe.CertOffset;
    return true;
}

bool FindTrailer(const unsigned char *tail, size_t size, uint64_t tailend, TRAILER &t, std::string &reason)
{
    reason.clear();
    for (size_t pad = 0; pad < 8 && pad + TRAILER_SIZE <= size; pad++) {
        const unsigned char *p = tail + size - pad - TRAILER_SIZE;
        if (pad > 0 && p[TRAILER_SIZE + pad - 1] != 0)
            break;
        if (memcmp(p, TRAILER_MAGIC, 8) != 0)
            continue;
        uint64_t trailerat = tailend - pad - TRAILER_SIZE;
        t.Start = Get64(p + 8);
        t.Size = Get64(p + 16);
        memcpy(t.Sha256, p + 24, SHA256_SIZE);
        if (Get32(p + 56) != TRAILER_VERSION) {
            reason = "the payload was written by a newer packager";
            return false;
        }
        if (t.Start > trailerat || trailerat - t.Start != t.Size || Get32(p + 60) != 0) {
            reason = "the payload's trailer names bytes that are not the payload";
            return false;
        }
        return true;
    }
    return false;
}

std::string TrailerBytes(const TRAILER &t)
{
    std::string s(TRAILER_MAGIC, 8);
    Put64(s, t.Start);
    Put64(s, t.Size);
    s.append(reinterpret_cast<const char *>(t.Sha256), SHA256_SIZE);
    Put32(s, TRAILER_VERSION);
    Put32(s, 0);
    return s;
}

namespace {

bool ParseItems(const unsigned char *data, size_t size, uint64_t payloadsize, std::vector<ITEM> &items,
                size_t &needed, std::string &error)
{
    needed = 0;
    error = "the payload's directory is damaged";
    if (size < DIRECTORY_HEAD) {
        needed = DIRECTORY_HEAD;
        return false;
    }
    if (memcmp(data, DIRECTORY_MAGIC, 8) != 0 || Get32(data + 12) != 0)
        return false;
    uint32_t count = Get32(data + 8);
    if (count == 0 || count > 4096)
        return false;
    size_t at = DIRECTORY_HEAD;
    bool recipe = false, setupfil = false;
    for (uint32_t i = 0; i < count; i++) {
        if (size - at < ITEM_HEAD) {
            needed = at + ITEM_HEAD;
            return false;
        }
        const unsigned char *p = data + at;
        ITEM item;
        uint8_t kind = p[0];
        uint16_t namelength = Get16(p + 2);
        item.Offset = Get64(p + 8);
        item.Size = Get64(p + 16);
        if ((kind != FILE_PLACED && kind != FILE_ARCHIVE && kind != FILE_STUB) || p[1] != 0 || Get32(p + 4) != 0 ||
            namelength > MAX_NAME)
            return false;
        item.Kind = KIND(kind);
        at += ITEM_HEAD;
        if (size - at < namelength) {
            needed = at + namelength;
            return false;
        }
        item.Name.assign(reinterpret_cast<const char *>(data + at), namelength);
        at += namelength;
        std::string reason;
        if (!PlainName(item.Name, reason)) {
            error = "the payload's directory is damaged: " + reason;
            return false;
        }
        if (item.Offset > payloadsize || item.Size > payloadsize - item.Offset)
            return false;
        for (const ITEM &other : items) {
            if (SameName(other.Name, item.Name)) {
                error = "the payload's directory names \"" + item.Name + "\" twice";
                return false;
            }
        }
        if (item.Kind == FILE_STUB) {
            if (recipe)
                return false;
            recipe = true;
        } else if (item.Kind == FILE_ARCHIVE) {
            if (!SameName(item.Name, "setup.fil") && !SameName(item.Name, "custom.fil"))
                return false;
            setupfil = setupfil || SameName(item.Name, "setup.fil");
        } else if (SameName(item.Name, "setup.exe") || SameName(item.Name, "setup.fil") ||
                   SameName(item.Name, "custom.fil")) {
            return false;
        }
        items.push_back(item);
    }
    // Everything a file holds lies behind the directory.
    for (const ITEM &item : items)
        if (item.Offset < at)
            return false;
    if (!recipe || !setupfil) {
        error = "the payload lacks the setup program or setup.fil";
        return false;
    }
    error.clear();
    return true;
}

}  // namespace

bool ParseDirectory(const unsigned char *data, size_t size, uint64_t payloadsize, std::vector<ITEM> &items,
                    size_t &needed, std::string &error)
{
    std::vector<ITEM> found;
    items.clear();
    if (!ParseItems(data, size, payloadsize, found, needed, error))
        return false;
    items.swap(found);
    return true;
}

size_t DirectorySize(const std::vector<ITEM> &items)
{
    size_t n = DIRECTORY_HEAD;
    for (const ITEM &item : items)
        n += ITEM_HEAD + item.Name.size();
    return n;
}

std::string DirectoryBytes(const std::vector<ITEM> &items)
{
    std::string s(DIRECTORY_MAGIC, 8);
    Put32(s, uint32_t(items.size()));
    Put32(s, 0);
    for (const ITEM &item : items) {
        s += char(item.Kind);
        s += '\0';
        Put16(s, uint16_t(item.Name.size()));
        Put32(s, 0);
        Put64(s, item.Offset);
        Put64(s, item.Size);
        s += item.Name;
    }
    return s;
}

bool ParseRecipe(const unsigned char *data, size_t size, STUBRECIPE &r, std::string &error)
{
    if (size < RECIPE_HEAD) {
        error = "the payload's recipe of the setup program is damaged";
        return false;
    }
    r.Checksum = Get32(data);
    r.CertOffset = Get32(data + 4);
    r.CertSize = Get32(data + 8);
    r.ImageLength = Get32(data + 12);
    memcpy(r.Sha256, data + 16, SHA256_SIZE);
    r.Tail.assign(reinterpret_cast<const char *>(data + RECIPE_HEAD), size - RECIPE_HEAD);
    return true;
}

std::string RecipeBytes(const STUBRECIPE &r)
{
    std::string s;
    Put32(s, r.Checksum);
    Put32(s, r.CertOffset);
    Put32(s, r.CertSize);
    Put32(s, r.ImageLength);
    s.append(reinterpret_cast<const char *>(r.Sha256), SHA256_SIZE);
    s += r.Tail;
    return s;
}

void ApplyRecipeHeader(const PEINFO &pe, const STUBRECIPE &r, unsigned char *image, size_t size)
{
    if (pe.ChecksumAt + 4 <= size)
        Set32(image + pe.ChecksumAt, r.Checksum);
    if (pe.CertEntryAt + 8 <= size) {
        Set32(image + pe.CertEntryAt, r.CertOffset);
        Set32(image + pe.CertEntryAt + 4, r.CertSize);
    }
}

SHA256::SHA256()
{
    // The version check is what initialises the library (once per process).
    static const bool ready = [] {
        if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
            if (!gcry_check_version(GCRYPT_VERSION))
                return false;
            gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        }
        return true;
    }();
    gcry_md_hd_t h = nullptr;
    if (ready && gcry_md_open(&h, GCRY_MD_SHA256, 0) == 0)
        handle = h;
}

SHA256::~SHA256()
{
    if (handle)
        gcry_md_close(static_cast<gcry_md_hd_t>(handle));
}

void SHA256::Update(const void *data, size_t size)
{
    if (handle && size > 0)
        gcry_md_write(static_cast<gcry_md_hd_t>(handle), data, size);
}

void SHA256::Final(unsigned char out[SHA256_SIZE])
{
    memset(out, 0, SHA256_SIZE);
    if (!handle)
        return;
    const unsigned char *digest = gcry_md_read(static_cast<gcry_md_hd_t>(handle), GCRY_MD_SHA256);
    if (digest)
        memcpy(out, digest, SHA256_SIZE);
}

std::string Hex(const unsigned char *data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < size; i++) {
        s += digits[data[i] >> 4];
        s += digits[data[i] & 15];
    }
    return s;
}

void PlacePart(const PART &part)
{
    std::lock_guard<std::mutex> hold(PartsLock);
    for (PART &p : Parts()) {
        if (SameName(p.Name, part.Name)) {
            p = part;
            return;
        }
    }
    Parts().push_back(part);
}

void ClearParts()
{
    std::lock_guard<std::mutex> hold(PartsLock);
    Parts().clear();
}

const PART *FindPart(const char *name)
{
    if (!name)
        return nullptr;
    std::lock_guard<std::mutex> hold(PartsLock);
    for (const PART &p : Parts())
        if (SameName(p.Name, name))
            return &p;
    return nullptr;
}

}  // namespace PAYLOAD
