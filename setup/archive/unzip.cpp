#include "setup/archive/unzip.h"

#include "setup/archive/zipformat.h"

#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <cstring>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <errno.h>
#include <unistd.h>
#endif

namespace {

using namespace ZIPFORMAT;

// Seconds from 1601-01-01 to 1970-01-01, for NTFS times.
const int64_t FILETIME_1970 = 116444736000000000LL;

const uint16_t CP437_HIGH[128] = {
    0x00c7, 0x00fc, 0x00e9, 0x00e2, 0x00e4, 0x00e0, 0x00e5, 0x00e7, 0x00ea, 0x00eb, 0x00e8, 0x00ef, 0x00ee, 0x00ec, 0x00c4, 0x00c5,
    0x00c9, 0x00e6, 0x00c6, 0x00f4, 0x00f6, 0x00f2, 0x00fb, 0x00f9, 0x00ff, 0x00d6, 0x00dc, 0x00a2, 0x00a3, 0x00a5, 0x20a7, 0x0192,
    0x00e1, 0x00ed, 0x00f3, 0x00fa, 0x00f1, 0x00d1, 0x00aa, 0x00ba, 0x00bf, 0x2310, 0x00ac, 0x00bd, 0x00bc, 0x00a1, 0x00ab, 0x00bb,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255d, 0x255c, 0x255b, 0x2510,
    0x2514, 0x2534, 0x252c, 0x251c, 0x2500, 0x253c, 0x255e, 0x255f, 0x255a, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256c, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256b, 0x256a, 0x2518, 0x250c, 0x2588, 0x2584, 0x258c, 0x2590, 0x2580,
    0x03b1, 0x00df, 0x0393, 0x03c0, 0x03a3, 0x03c3, 0x00b5, 0x03c4, 0x03a6, 0x0398, 0x03a9, 0x03b4, 0x221e, 0x03c6, 0x03b5, 0x2229,
    0x2261, 0x00b1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00f7, 0x2248, 0x00b0, 0x2219, 0x00b7, 0x221a, 0x207f, 0x00b2, 0x25a0, 0x00a0,
};

void AppendUtf8(std::string &out, unsigned c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xc0 | c >> 6);
        out += char(0x80 | (c & 0x3f));
    } else {
        out += char(0xe0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3f));
        out += char(0x80 | (c & 0x3f));
    }
}

// Well-formed UTF-8 without overlong forms, surrogates or values past U+10FFFF.
bool IsUtf8(const std::string &s)
{
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = s[i];
        size_t more;
        unsigned value;
        if (c < 0x80) {
            i++;
            continue;
        } else if (c >= 0xc2 && c <= 0xdf) {
            more = 1, value = c & 0x1f;
        } else if (c >= 0xe0 && c <= 0xef) {
            more = 2, value = c & 0x0f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            more = 3, value = c & 0x07;
        } else {
            return false;
        }
        if (n - i <= more)
            return false;
        for (size_t k = 1; k <= more; k++) {
            unsigned char d = s[i + k];
            if ((d & 0xc0) != 0x80)
                return false;
            value = value << 6 | (d & 0x3f);
        }
        if ((more == 2 && (value < 0x800 || (value >= 0xd800 && value <= 0xdfff))) ||
            (more == 3 && (value < 0x10000 || value > 0x10ffff)))
            return false;
        i += more + 1;
    }
    return true;
}

std::string Quoted(const std::string &name) { return "\"" + name + "\""; }

// Values of one extra-field block that matter here.
struct EXTRAS {
    bool zip64 = false;
    const unsigned char *zip64data = nullptr;
    size_t zip64size = 0;
    bool hasntfs = false, hasut = false;
    int64_t ntfs = 0, ut = 0;
    bool hasunicode = false;
    uint32_t unicodecrc = 0;
    std::string unicodename;
};

// Damaged extra fields are skipped like unknown ones; only the sizes matter for safety.
void ParseExtras(const unsigned char *p, size_t size, EXTRAS &x)
{
    while (size >= 4) {
        uint16_t tag = Get16(p), len = Get16(p + 2);
        p += 4, size -= 4;
        if (len > size)
            break;
        if (tag == EXTRA_ZIP64) {
            x.zip64 = true, x.zip64data = p, x.zip64size = len;
        } else if (tag == EXTRA_NTFS && len >= 4) {
            const unsigned char *q = p + 4;
            size_t left = len - 4;
            while (left >= 4) {
                uint16_t attr = Get16(q), asize = Get16(q + 2);
                q += 4, left -= 4;
                if (asize > left)
                    break;
                if (attr == 1 && asize >= 8) {
                    uint64_t ticks = Get64(q);
                    if (ticks <= uint64_t(INT64_MAX)) {
                        x.hasntfs = true;
                        x.ntfs = int64_t(ticks) - FILETIME_1970;
                    }
                }
                q += asize, left -= asize;
            }
        } else if (tag == EXTRA_TIMESTAMP && len >= 5 && (p[0] & 1)) {
            x.hasut = true;
            x.ut = int64_t(Get32(p + 1)) * 10000000;
        } else if (tag == EXTRA_UNICODE_PATH && len >= 5 && p[0] == 1) {
            x.hasunicode = true;
            x.unicodecrc = Get32(p + 1);
            x.unicodename.assign(reinterpret_cast<const char *>(p + 5), len - 5);
        }
        p += len, size -= len;
    }
}

}  // namespace

std::string ZipCp437ToUtf8(const char *text, size_t length)
{
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; i++) {
        unsigned char c = text[i];
        AppendUtf8(out, c < 0x80 ? c : CP437_HIGH[c - 0x80]);
    }
    return out;
}

std::string ZipMethodName(uint16_t method)
{
    static const struct {
        uint16_t method;
        const char *name;
    } names[] = {
        {METHOD_STORED, "stored"}, {1, "shrink"}, {2, "reduce"}, {3, "reduce"}, {4, "reduce"}, {5, "reduce"},
        {6, "implode"}, {METHOD_DEFLATED, "deflate"}, {9, "deflate64"}, {12, "bzip2"}, {14, "LZMA"},
        {METHOD_ZSTD, "zstd"}, {95, "xz"}, {98, "PPMd"},
    };
    for (const auto &n : names)
        if (n.method == method)
            return n.name;
    return "method " + std::to_string(method);
}

ZIPDECODER::ZIPDECODER() {}

ZIPDECODER::~ZIPDECODER()
{
    if (inflater) {
        inflateEnd(static_cast<z_stream *>(inflater));
        delete static_cast<z_stream *>(inflater);
    }
    if (zstd)
        ZSTD_freeDCtx(static_cast<ZSTD_DCtx *>(zstd));
}

ZIPARCHIVE::ZIPARCHIVE() {}

ZIPARCHIVE::~ZIPARCHIVE() { Close(); }

void ZIPARCHIVE::Close()
{
    if (file)
        fclose(file);
    file = nullptr;
    memory = nullptr;
    archivesize = 0;
    base = 0;
    entries.clear();
    entries.shrink_to_fit();
}

bool ZIPARCHIVE::ReadAt(uint64_t offset, void *buffer, size_t size) const
{
    if (offset > archivesize || size > archivesize - offset)
        return false;
    if (memory) {
        memcpy(buffer, memory + offset, size);
        return true;
    }
    offset += base;
    char *p = static_cast<char *>(buffer);
#ifdef _WIN32
    // ReadFile at an offset given with the call: no seek, and no position shared
    // between threads.
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    while (size > 0) {
        OVERLAPPED at = {};
        at.Offset = DWORD(offset);
        at.OffsetHigh = DWORD(offset >> 32);
        DWORD part = size > 0x40000000 ? 0x40000000 : DWORD(size), got = 0;
        if (!ReadFile(h, p, part, &got, &at) || got == 0)
            return false;
        p += got, size -= got, offset += got;
    }
#else
    while (size > 0) {
        ssize_t n = pread(fileno(file), p, size, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n, size -= size_t(n), offset += uint64_t(n);
    }
#endif
    return true;
}

bool ZIPARCHIVE::Open(const char *path, std::string &error)
{
    // The whole file is the one part.
    return OpenPart(fopen(path, "rb"), 0, UINT64_MAX, path, error);
}

bool ZIPARCHIVE::OpenPart(FILE *part, uint64_t offset, uint64_t size, const char *name, std::string &error)
{
    Close();
    file = part;
    if (!file) {
        error = std::string("The archive ") + Quoted(name) + " cannot be opened.";
        return false;
    }
    // Our reads are large; the stream's own buffer would only add a copy.
    setvbuf(file, nullptr, _IONBF, 0);
#ifdef _WIN32
    bool sized = _fseeki64(file, 0, SEEK_END) == 0;
    int64_t end = sized ? _ftelli64(file) : -1;
#else
    bool sized = fseeko(file, 0, SEEK_END) == 0;
    int64_t end = sized ? int64_t(ftello(file)) : -1;
#endif
    if (end < 0 || offset > uint64_t(end) || (size != UINT64_MAX && size > uint64_t(end) - offset)) {
        Close();
        error = std::string("The archive ") + Quoted(name) + " cannot be read.";
        return false;
    }
    base = offset;
    archivesize = size == UINT64_MAX ? uint64_t(end) - offset : size;
    if (!Parse(error)) {
        Close();
        return false;
    }
    return true;
}

bool ZIPARCHIVE::OpenMemory(const void *data, size_t size, std::string &error)
{
    Close();
    memory = static_cast<const unsigned char *>(data);
    archivesize = size;
    if (!memory) {
        static const unsigned char nothing = 0;
        memory = &nothing;
        archivesize = 0;
    }
    if (!Parse(error)) {
        Close();
        return false;
    }
    return true;
}

bool ZIPARCHIVE::Parse(std::string &error)
{
    const char *notzip = "The file is not a ZIP archive (no end of central directory record).";
    if (archivesize < END_SIZE) {
        error = notzip;
        return false;
    }
    // The end record is followed only by its comment of at most 65535 bytes.
    size_t tailsize = size_t(std::min<uint64_t>(archivesize, END_SIZE + MAX_COMMENT));
    uint64_t tailstart = archivesize - tailsize;
    std::vector<unsigned char> tail(tailsize);
    if (!ReadAt(tailstart, tail.data(), tailsize)) {
        error = "The archive cannot be read.";
        return false;
    }
    // The last record whose comment ends the file; failing that, the last one at all.
    size_t found = SIZE_MAX, loose = SIZE_MAX;
    for (size_t i = tailsize - END_SIZE + 1; i-- > 0;) {
        if (Get32(&tail[i]) != SIG_END)
            continue;
        if (loose == SIZE_MAX)
            loose = i;
        if (i + END_SIZE + Get16(&tail[i + 20]) == tailsize) {
            found = i;
            break;
        }
    }
    if (found == SIZE_MAX)
        found = loose;
    if (found == SIZE_MAX) {
        error = notzip;
        return false;
    }
    const unsigned char *end = &tail[found];
    uint64_t endpos = tailstart + found;
    uint32_t disk = Get16(end + 4), cddisk = Get16(end + 6);
    uint64_t count = Get16(end + 10), cdsize = Get32(end + 12), cdoffset = Get32(end + 16);
    uint64_t cdlimit = endpos;

    unsigned char locator[LOCATOR64_SIZE];
    if (endpos >= LOCATOR64_SIZE && ReadAt(endpos - LOCATOR64_SIZE, locator, sizeof locator) &&
        Get32(locator) == SIG_LOCATOR64) {
        uint64_t recpos = Get64(locator + 8);
        unsigned char rec[END64_SIZE];
        if (Get32(locator + 4) != 0 || recpos > endpos - LOCATOR64_SIZE ||
            endpos - LOCATOR64_SIZE - recpos < END64_SIZE || !ReadAt(recpos, rec, sizeof rec) ||
            Get32(rec) != SIG_END64) {
            error = "The archive is damaged: its Zip64 end of central directory record is missing.";
            return false;
        }
        disk = Get32(rec + 16), cddisk = Get32(rec + 20);
        count = Get64(rec + 32), cdsize = Get64(rec + 40), cdoffset = Get64(rec + 48);
        cdlimit = recpos;
    }
    if ((disk != 0 && disk != SATURATED16) || (cddisk != 0 && cddisk != SATURATED16)) {
        error = "The archive spans several disks, which is not supported.";
        return false;
    }
    if (cdoffset > cdlimit || cdsize > cdlimit - cdoffset) {
        error = "The archive is damaged: its central directory lies outside the file.";
        return false;
    }
    if (cdsize >= SIZE_MAX / 2) {
        error = "The archive's central directory is too large to be read.";
        return false;
    }
    if (count > cdsize / CENTRAL_SIZE) {
        error = "The archive is damaged: its central directory is too small for the entries it claims.";
        return false;
    }
    std::vector<unsigned char> cd(size_t(cdsize) + 1);
    if (!ReadAt(cdoffset, cd.data(), size_t(cdsize))) {
        error = "The archive's central directory cannot be read.";
        return false;
    }
    entries.reserve(size_t(count));
    size_t pos = 0;
    for (uint64_t n = 0; n < count; n++) {
        const unsigned char *h = &cd[pos];
        if (cdsize - pos < CENTRAL_SIZE || Get32(h) != SIG_CENTRAL) {
            error = "The archive is damaged: central directory record " + std::to_string(n + 1) + " is broken.";
            return false;
        }
        size_t namelen = Get16(h + 28), extralen = Get16(h + 30), commentlen = Get16(h + 32);
        if (cdsize - pos - CENTRAL_SIZE < namelen + extralen + commentlen) {
            error = "The archive is damaged: central directory record " + std::to_string(n + 1) + " is cut short.";
            return false;
        }
        ZIPENTRY e;
        e.Flags = Get16(h + 8);
        e.Method = Get16(h + 10);
        e.DosTime = Get16(h + 12);
        e.DosDate = Get16(h + 14);
        e.Crc = Get32(h + 16);
        e.CompressedSize = Get32(h + 20);
        e.Size = Get32(h + 24);
        uint32_t startdisk = Get16(h + 34);
        uint32_t attributes = Get32(h + 38);
        e.HeaderOffset = Get32(h + 42);
        const char *rawname = reinterpret_cast<const char *>(h + CENTRAL_SIZE);
        EXTRAS x;
        ParseExtras(h + CENTRAL_SIZE + namelen, extralen, x);

        // Without the UTF-8 flag or a Unicode path field, DOS-family archivers wrote code
        // page 437; Unix archivers wrote the bytes of their locale, today UTF-8.
        unsigned host = Get16(h + 4) >> 8;
        bool doshost = host == 0 || host == 6 || host == 11 || host == 14;
        if (e.Flags & FLAG_UTF8) {
            e.Name.assign(rawname, namelen);
        } else if (x.hasunicode && x.unicodecrc == uint32_t(crc32(0, h + CENTRAL_SIZE, unsigned(namelen)))) {
            e.Name = x.unicodename;
        } else {
            e.Name.assign(rawname, namelen);
            if (doshost || !IsUtf8(e.Name))
                e.Name = ZipCp437ToUtf8(rawname, namelen);
        }
        if (!IsUtf8(e.Name)) {
            error = "The archive is damaged: the name of entry " + std::to_string(n + 1) + " is not valid UTF-8.";
            return false;
        }
        // Zip64 values appear only for the fields that are saturated, in this order.
        const unsigned char *z = x.zip64data;
        size_t zleft = x.zip64size;
        auto wide = [&](uint64_t &field) {
            if (zleft < 8)
                return false;
            field = Get64(z), z += 8, zleft -= 8;
            return true;
        };
        if ((e.Size == SATURATED32 && !wide(e.Size)) || (e.CompressedSize == SATURATED32 && !wide(e.CompressedSize)) ||
            (e.HeaderOffset == SATURATED32 && !wide(e.HeaderOffset))) {
            error = "Entry " + Quoted(e.Name) + " is damaged: its Zip64 sizes are missing.";
            return false;
        }
        if (startdisk == SATURATED16 && zleft >= 4)
            startdisk = Get32(z);
        if (startdisk != 0) {
            error = "Entry " + Quoted(e.Name) + " lies on another disk, which is not supported.";
            return false;
        }
        if (x.hasntfs)
            e.HasUtcTime = true, e.UtcTime = x.ntfs;
        else if (x.hasut)
            e.HasUtcTime = true, e.UtcTime = x.ut;
        e.IsDirectory = (namelen > 0 && (rawname[namelen - 1] == '/' || rawname[namelen - 1] == '\\')) ||
                        ((doshost || host == 10) && (attributes & ATTR_DIRECTORY) && e.Size == 0);
        if (e.HeaderOffset >= cdoffset || cdoffset - e.HeaderOffset < LOCAL_SIZE ||
            e.CompressedSize > cdoffset - e.HeaderOffset - LOCAL_SIZE) {
            error = "Entry " + Quoted(e.Name) + " is damaged: it claims more data than the archive holds.";
            return false;
        }
        entries.push_back(std::move(e));
        pos += CENTRAL_SIZE + namelen + extralen + commentlen;
    }
    // Each entry's data ends before the next local header: entries that share or
    // overlap their data (a way to make small archives claim huge contents) are refused.
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return entries[a].HeaderOffset < entries[b].HeaderOffset; });
    for (size_t k = 0; k < order.size(); k++) {
        ZIPENTRY &e = entries[order[k]];
        e.DataLimit = k + 1 < order.size() ? entries[order[k + 1]].HeaderOffset : cdoffset;
        if (e.DataLimit - e.HeaderOffset < LOCAL_SIZE + e.CompressedSize) {
            error = "Entry " + Quoted(e.Name) + " is damaged: its data overlaps entry " +
                    Quoted(entries[order[k + 1]].Name) + ".";
            return false;
        }
    }
    return true;
}

bool ZIPARCHIVE::CheckDescriptor(const ZIPENTRY &e, uint64_t dataend, std::string &error) const
{
    // With or without its signature, and with 4- or 8-byte sizes: only the CRC-32 is
    // compared, the sizes have been checked against the central directory already.
    unsigned char d[8];
    uint64_t room = e.DataLimit - dataend;
    size_t n = size_t(std::min<uint64_t>(room, sizeof d));
    if (n >= 4 && ReadAt(dataend, d, n)) {
        if (Get32(d) == e.Crc)
            return true;
        if (n >= 8 && Get32(d) == SIG_DESCRIPTOR && Get32(d + 4) == e.Crc)
            return true;
    }
    error = "Entry " + Quoted(e.Name) + " is damaged: its data descriptor is missing or does not match.";
    return false;
}

bool ZIPARCHIVE::Extract(size_t index, ZIPSINK &sink, std::string &error)
{
    return Extract(index, sink, decoder, error);
}

bool ZIPARCHIVE::Extract(size_t index, ZIPSINK &sink, ZIPDECODER &dec, std::string &error) const
{
    if (index >= entries.size()) {
        error = "There is no entry " + std::to_string(index + 1) + " in the archive.";
        return false;
    }
    const ZIPENTRY &e = entries[index];
    const std::string who = "Entry " + Quoted(e.Name);
    if (e.Flags & (FLAG_ENCRYPTED | FLAG_STRONG_ENCRYPTION)) {
        error = who + " is encrypted, which is not supported.";
        return false;
    }
    if (e.Method != METHOD_STORED && e.Method != METHOD_DEFLATED && e.Method != METHOD_ZSTD) {
        std::string name = ZipMethodName(e.Method);
        error = who + " uses compression method " + std::to_string(e.Method) +
                (name.compare(0, 7, "method ") == 0 ? "" : " (" + name + ")") + ", which is not supported.";
        return false;
    }
    if (e.Method == METHOD_STORED && e.CompressedSize != e.Size) {
        error = who + " is damaged: its stored size and its size differ.";
        return false;
    }
    if (dec.inbuf.empty()) {
        dec.inbuf.resize(BUFFERSIZE);
        dec.outbuf.resize(BUFFERSIZE);
    }
    unsigned char *inbuf = dec.inbuf.data(), *outbuf = dec.outbuf.data();

    // One read brings the local header and the first piece of the data.
    size_t first = size_t(std::min<uint64_t>(e.DataLimit - e.HeaderOffset, BUFFERSIZE));
    if (!ReadAt(e.HeaderOffset, inbuf, first) || Get32(inbuf) != SIG_LOCAL) {
        error = who + " is damaged: its local header is missing.";
        return false;
    }
    size_t skip = LOCAL_SIZE + Get16(inbuf + LOCAL_NAMELEN) + Get16(inbuf + LOCAL_EXTRALEN);
    uint64_t dataoffset = e.HeaderOffset + skip;
    if (dataoffset > e.DataLimit || e.CompressedSize > e.DataLimit - dataoffset) {
        error = who + " is damaged: its data runs past the next entry.";
        return false;
    }
    // skip < BUFFERSIZE: the name and the extra field are at most 64 KiB each.
    const unsigned char *pending = inbuf + skip;
    size_t pendingsize = size_t(std::min<uint64_t>(first - skip, e.CompressedSize));
    uint64_t left = e.CompressedSize - pendingsize, at = dataoffset + pendingsize;

    uint32_t crc = 0;
    uint64_t produced = 0;
    auto deliver = [&](const unsigned char *p, size_t n) {
        produced += n;
        if (produced > e.Size) {
            error = who + " is damaged: it holds more data than its size.";
            return false;
        }
        crc = uint32_t(crc32(crc, p, unsigned(n)));
        return sink.Write(p, n, error);
    };
    // The next piece of compressed data: what the first read brought, then reads.
    auto fill = [&](const unsigned char *&p, size_t &n) {
        if (pendingsize > 0) {
            p = pending, n = pendingsize, pendingsize = 0;
            return true;
        }
        n = size_t(std::min<uint64_t>(left, BUFFERSIZE));
        if (!ReadAt(at, inbuf, n)) {
            error = who + " cannot be read from the archive.";
            return false;
        }
        p = inbuf, at += n, left -= n;
        return true;
    };
    auto more = [&]() { return pendingsize > 0 || left > 0; };

    if (e.Method == METHOD_STORED) {
        while (more()) {
            const unsigned char *p;
            size_t n;
            if (!fill(p, n) || !deliver(p, n))
                return false;
        }
    } else if (e.Method == METHOD_DEFLATED) {
        z_stream *z = static_cast<z_stream *>(dec.inflater);
        if (!z) {
            z = new z_stream();
            if (inflateInit2(z, -15) != Z_OK) {
                delete z;
                error = "The decompressor cannot be started (out of memory).";
                return false;
            }
            dec.inflater = z;
        } else {
            inflateReset(z);
        }
        z->avail_in = 0;
        int rc = Z_OK;
        while (rc != Z_STREAM_END) {
            if (z->avail_in == 0 && more()) {
                const unsigned char *p;
                size_t n;
                if (!fill(p, n))
                    return false;
                z->next_in = const_cast<unsigned char *>(p);
                z->avail_in = unsigned(n);
            }
            z->next_out = outbuf;
            z->avail_out = unsigned(BUFFERSIZE);
            rc = inflate(z, Z_NO_FLUSH);
            if (rc == Z_BUF_ERROR && z->avail_in == 0 && !more()) {
                error = who + " is damaged: its compressed data ends too early.";
                return false;
            }
            if (rc != Z_OK && rc != Z_STREAM_END) {
                error = who + " is damaged: " + (z->msg ? z->msg : "its compressed data is invalid") + ".";
                return false;
            }
            size_t n = BUFFERSIZE - z->avail_out;
            if (n > 0 && !deliver(outbuf, n))
                return false;
        }
    } else {
        ZSTD_DCtx *z = static_cast<ZSTD_DCtx *>(dec.zstd);
        if (!z) {
            z = ZSTD_createDCtx();
            if (!z || ZSTD_isError(ZSTD_DCtx_setParameter(z, ZSTD_d_windowLogMax, int(ZIPDECODER::ZSTD_WINDOW_LOG_MAX)))) {
                ZSTD_freeDCtx(z);
                error = "The decompressor cannot be started (out of memory).";
                return false;
            }
            dec.zstd = z;
        } else {
            ZSTD_DCtx_reset(z, ZSTD_reset_session_only);
        }
        // One frame or several in a row; the data must end where a frame ends.
        ZSTD_inBuffer in = {nullptr, 0, 0};
        size_t rc = 1;
        for (;;) {
            if (in.pos == in.size) {
                if (!more())
                    break;
                const unsigned char *p;
                size_t n;
                if (!fill(p, n))
                    return false;
                in = {p, n, 0};
            }
            ZSTD_outBuffer out = {outbuf, BUFFERSIZE, 0};
            rc = ZSTD_decompressStream(z, &out, &in);
            if (ZSTD_isError(rc)) {
                if (ZSTD_getErrorCode(rc) == ZSTD_error_frameParameter_windowTooLarge) {
                    error = who + " needs more memory to decompress than is allowed (its zstd window is larger than " +
                            std::to_string(ZIPDECODER::ZSTD_WINDOW_MAX >> 20) + " MiB).";
                    return false;
                }
                error = who + " is damaged: " + ZSTD_getErrorName(rc) + ".";
                return false;
            }
            if (out.pos > 0 && !deliver(outbuf, out.pos))
                return false;
            // The decoder may hold output back when the buffer was full.
            while (out.pos == out.size && in.pos == in.size && rc != 0) {
                out.pos = 0;
                rc = ZSTD_decompressStream(z, &out, &in);
                if (ZSTD_isError(rc)) {
                    error = who + " is damaged: " + ZSTD_getErrorName(rc) + ".";
                    return false;
                }
                if (out.pos > 0 && !deliver(outbuf, out.pos))
                    return false;
            }
        }
        if (rc != 0) {
            error = who + " is damaged: its compressed data ends too early.";
            return false;
        }
    }
    if (produced != e.Size) {
        error = who + " is damaged: it holds less data than its size.";
        return false;
    }
    if (crc != e.Crc) {
        char text[80];
        snprintf(text, sizeof text, " is damaged: its CRC-32 is %08x, the archive says %08x.", unsigned(crc), unsigned(e.Crc));
        error = who + text;
        return false;
    }
    if ((e.Flags & FLAG_DESCRIPTOR) && !CheckDescriptor(e, dataoffset + e.CompressedSize, error))
        return false;
    return true;
}
