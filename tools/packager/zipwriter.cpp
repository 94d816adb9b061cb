#include "zipwriter.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <zlib.h>
#include <zstd.h>

#include "setup/archive/zipformat.h"

namespace {

using namespace ZIPFORMAT;

constexpr uint64_t LIMIT = SATURATED32;
constexpr size_t BLOCK = 256 * 1024;

bool IsAscii(const std::string &name)
{
    return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

struct WRITTEN {
    std::string Name;
    uint16_t Flags, Method;
    uint32_t DosTime, Crc, Compressed, Size, Offset, Attributes;
    bool HasStamp;
    uint32_t Stamp;
};

std::string TimeField(const WRITTEN &w)
{
    std::string field;
    if (w.HasStamp) {
        Put16(field, EXTRA_TIMESTAMP);
        Put16(field, 5);
        field.push_back(1);
        Put32(field, w.Stamp);
    }
    return field;
}

std::string LocalHeader(const WRITTEN &w)
{
    std::string h;
    std::string extra = TimeField(w);
    Put32(h, SIG_LOCAL);
    Put16(h, w.Method == METHOD_ZSTD ? VERSION_ZSTD : VERSION_DEFAULT);
    Put16(h, w.Flags);
    Put16(h, w.Method);
    Put32(h, w.DosTime);
    Put32(h, w.Crc);
    Put32(h, w.Compressed);
    Put32(h, w.Size);
    Put16(h, static_cast<uint32_t>(w.Name.size()));
    Put16(h, static_cast<uint32_t>(extra.size()));
    return h + w.Name + extra;
}

std::string CentralHeader(const WRITTEN &w)
{
    std::string h;
    std::string extra = TimeField(w);
    Put32(h, SIG_CENTRAL);
    Put16(h, VERSION_DEFAULT);  // made by: DOS, 2.0
    Put16(h, w.Method == METHOD_ZSTD ? VERSION_ZSTD : VERSION_DEFAULT);
    Put16(h, w.Flags);
    Put16(h, w.Method);
    Put32(h, w.DosTime);
    Put32(h, w.Crc);
    Put32(h, w.Compressed);
    Put32(h, w.Size);
    Put16(h, static_cast<uint32_t>(w.Name.size()));
    Put16(h, static_cast<uint32_t>(extra.size()));
    Put16(h, 0);
    Put16(h, 0);
    Put16(h, 0);
    Put32(h, w.Attributes);
    Put32(h, w.Offset);
    return h + w.Name + extra;
}

struct CLOSER {
    void operator()(FILE *f) const { fclose(f); }
};
using FILEHANDLE = std::unique_ptr<FILE, CLOSER>;

struct ZSTDER {
    ZSTD_CCtx *z = ZSTD_createCCtx();
    ~ZSTDER() { ZSTD_freeCCtx(z); }
};

struct DEFLATER {
    z_stream z{};
    bool live = false;
    ~DEFLATER()
    {
        if (live)
            deflateEnd(&z);
    }
};

bool WriteAll(FILE *out, const void *data, size_t size) { return size == 0 || fwrite(data, 1, size, out) == size; }

// Streams one file's bytes into out: CRC-32, sizes.
bool CopyData(const PACKENTRY &e, FILE *out, int level, WRITTEN &w, std::string &error)
{
    FILEHANDLE in(OpenPath(e.Source, "rb"));
    if (!in) {
        error = e.Source + ": cannot be read";
        return false;
    }
    std::vector<unsigned char> inbuf(BLOCK), outbuf(BLOCK);
    DEFLATER d;
    ZSTDER zs;
    if (w.Method == METHOD_DEFLATED) {
        if (deflateInit2(&d.z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            error = "zlib: deflate could not start";
            return false;
        }
        d.live = true;
    } else if (w.Method == METHOD_ZSTD) {
        // The window never larger than the reader allows; the file's size known ahead,
        // so small files get small windows. The CRC-32 of the entry is the check.
        // Levels up to 19 keep to 8 MiB by themselves; the higher ones are held to it.
        if (!zs.z || ZSTD_isError(ZSTD_CCtx_setParameter(zs.z, ZSTD_c_compressionLevel, level)) ||
            (level > 19 && ZSTD_isError(ZSTD_CCtx_setParameter(zs.z, ZSTD_c_windowLog, int(PACK_ZSTD_WINDOW_LOG)))) ||
            ZSTD_isError(ZSTD_CCtx_setParameter(zs.z, ZSTD_c_checksumFlag, 0)) ||
            ZSTD_isError(ZSTD_CCtx_setPledgedSrcSize(zs.z, e.Size))) {
            error = "zstd: the compressor could not start";
            return false;
        }
    }
    uLong crc = crc32(0L, Z_NULL, 0);
    uint64_t size = 0, compressed = 0;
    for (;;) {
        size_t got = fread(inbuf.data(), 1, inbuf.size(), in.get());
        if (ferror(in.get())) {
            error = e.Source + ": read failed";
            return false;
        }
        bool last = got < inbuf.size();
        crc = crc32(crc, inbuf.data(), static_cast<uInt>(got));
        size += got;
        if (w.Method == METHOD_STORED) {
            if (!WriteAll(out, inbuf.data(), got)) {
                error = "write failed";
                return false;
            }
            compressed += got;
        } else if (w.Method == METHOD_ZSTD) {
            ZSTD_inBuffer zin = {inbuf.data(), got, 0};
            size_t rc;
            do {
                ZSTD_outBuffer zout = {outbuf.data(), outbuf.size(), 0};
                rc = ZSTD_compressStream2(zs.z, &zout, &zin, last ? ZSTD_e_end : ZSTD_e_continue);
                if (ZSTD_isError(rc)) {
                    error = e.Source + ": zstd: " + ZSTD_getErrorName(rc);
                    return false;
                }
                if (!WriteAll(out, outbuf.data(), zout.pos)) {
                    error = "write failed";
                    return false;
                }
                compressed += zout.pos;
            } while (last ? rc != 0 : zin.pos < zin.size);
        } else {
            d.z.next_in = inbuf.data();
            d.z.avail_in = static_cast<uInt>(got);
            int rc;
            do {
                d.z.next_out = outbuf.data();
                d.z.avail_out = static_cast<uInt>(outbuf.size());
                rc = deflate(&d.z, last ? Z_FINISH : Z_NO_FLUSH);
                if (rc == Z_STREAM_ERROR) {
                    error = "zlib: deflate failed";
                    return false;
                }
                size_t made = outbuf.size() - d.z.avail_out;
                if (!WriteAll(out, outbuf.data(), made)) {
                    error = "write failed";
                    return false;
                }
                compressed += made;
            } while (d.z.avail_out == 0 || (last && rc != Z_STREAM_END));
        }
        if (last)
            break;
    }
    if (size != e.Size) {
        error = e.Source + ": changed while it was packed";
        return false;
    }
    if (compressed > LIMIT) {
        error = e.Source + ": compressed data of 4 GiB or more";
        return false;
    }
    w.Crc = static_cast<uint32_t>(crc);
    w.Size = static_cast<uint32_t>(size);
    w.Compressed = static_cast<uint32_t>(compressed);
    return true;
}

bool WriteEntries(const std::vector<PACKENTRY> &entries, FILE *out, const PACKMETHOD &method, std::string &error)
{
    std::vector<WRITTEN> written;
    uint64_t offset = 0;
    for (const PACKENTRY &e : entries) {
        bool folder = e.Source.empty();
        if (e.Name.size() > SATURATED16) {
            error = e.Name + ": name too long for an archive";
            return false;
        }
        if (e.Size >= LIMIT || offset >= LIMIT) {
            error = (folder ? e.Name : e.Source) + ": the archive would reach 4 GiB, which is not supported";
            return false;
        }
        WRITTEN w{};
        w.Name = e.Name;
        w.Flags = IsAscii(e.Name) ? 0 : FLAG_UTF8;
        w.Method = (folder || e.Size == 0 || method.Level == 0) ? METHOD_STORED : method.Method;
        w.DosTime = DosDateTime(e.ModTime);
        w.Attributes = folder ? ATTR_DIRECTORY : ATTR_ARCHIVE;
        w.HasStamp = e.ModTime >= 0 && e.ModTime <= 0x7FFFFFFF;
        w.Stamp = static_cast<uint32_t>(w.HasStamp ? e.ModTime : 0);
        w.Offset = static_cast<uint32_t>(offset);
        std::string header = LocalHeader(w);
        if (!WriteAll(out, header.data(), header.size())) {
            error = "write failed";
            return false;
        }
        if (!folder) {
            if (!CopyData(e, out, method.Level, w, error))
                return false;
            // The sizes are known only now: the header is written again in place.
            if (!SeekFile(out, offset) || !WriteAll(out, LocalHeader(w).data(), header.size()) ||
                !SeekFile(out, offset + header.size() + w.Compressed)) {
                error = "write failed";
                return false;
            }
        }
        offset += header.size() + w.Compressed;
        written.push_back(w);
    }
    std::string central;
    for (const WRITTEN &w : written)
        central += CentralHeader(w);
    if (offset + central.size() >= LIMIT) {
        error = "the archive would reach 4 GiB, which is not supported";
        return false;
    }
    // Past 65535 entries the count is in a Zip64 end record, before the plain one.
    bool many = written.size() >= SATURATED16;
    std::string end;
    if (many) {
        uint64_t at = offset + central.size();
        Put32(end, SIG_END64);
        Put32(end, static_cast<uint32_t>(END64_SIZE - 12));
        Put32(end, 0);
        Put16(end, VERSION_DEFAULT);
        Put16(end, VERSION_ZIP64);
        Put32(end, 0);
        Put32(end, 0);
        for (uint64_t v : {uint64_t(written.size()), uint64_t(written.size()), uint64_t(central.size()), offset}) {
            Put32(end, static_cast<uint32_t>(v));
            Put32(end, static_cast<uint32_t>(v >> 32));
        }
        Put32(end, SIG_LOCATOR64);
        Put32(end, 0);
        Put32(end, static_cast<uint32_t>(at));
        Put32(end, static_cast<uint32_t>(at >> 32));
        Put32(end, 1);
    }
    uint32_t count = many ? SATURATED16 : static_cast<uint32_t>(written.size());
    Put32(end, SIG_END);
    Put16(end, 0);
    Put16(end, 0);
    Put16(end, count);
    Put16(end, count);
    Put32(end, static_cast<uint32_t>(central.size()));
    Put32(end, static_cast<uint32_t>(offset));
    Put16(end, 0);
    central += end;
    if (!WriteAll(out, central.data(), central.size())) {
        error = "write failed";
        return false;
    }
    return true;
}

// Days since 1970-01-01 to year, month, day (proleptic Gregorian).
void CivilFromDays(int64_t z, int64_t &y, unsigned &m, unsigned &d)
{
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = static_cast<unsigned>(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

}  // namespace

uint32_t DosDateTime(int64_t utc)
{
    const int64_t first = 315532800;   // 1980-01-01 00:00:00
    const int64_t last = 4354819198LL; // 2107-12-31 23:59:58
    utc = std::min(std::max(utc, first), last);
    int64_t days = utc / 86400, secs = utc % 86400;
    int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    uint32_t date = static_cast<uint32_t>(((y - 1980) << 9) | (m << 5) | d);
    uint32_t time = static_cast<uint32_t>(((secs / 3600) << 11) | (((secs / 60) % 60) << 5) | ((secs % 60) / 2));
    return (date << 16) | time;
}

std::vector<PACKENTRY> PackList(const std::string &root, const std::vector<FOLDERITEM> &items)
{
    std::vector<PACKENTRY> list;
    for (const FOLDERITEM &item : items) {
        if (item.IsFolder && !item.IsEmptyFolder)
            continue;
        PACKENTRY e;
        e.Name = item.IsFolder ? item.Name + "/" : item.Name;
        e.Source = item.IsFolder ? std::string() : root + "/" + item.Name;
        e.Size = item.Size;
        e.ModTime = item.ModTime;
        list.push_back(e);
    }
    std::sort(list.begin(), list.end(), [](const PACKENTRY &a, const PACKENTRY &b) {
        return std::lexicographical_compare(a.Name.begin(), a.Name.end(), b.Name.begin(), b.Name.end(),
            [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
    });
    return list;
}

bool ParsePackMethod(const std::string &text, PACKMETHOD &method, std::string &error)
{
    size_t colon = text.find(':');
    std::string name = text.substr(0, colon);
    PACKMETHOD m;
    int lowest, highest;
    if (name == "deflate") {
        m.Method = METHOD_DEFLATED, m.Level = 9, lowest = 0, highest = 9;
    } else if (name == "zstd") {
        m.Method = METHOD_ZSTD, m.Level = PACK_ZSTD_DEFAULT_LEVEL, lowest = 1, highest = 22;
    } else {
        error = "--method takes deflate or zstd (with :LEVEL), not " + text;
        return false;
    }
    if (colon != std::string::npos) {
        std::string level = text.substr(colon + 1);
        bool digits = !level.empty() && level.size() <= 2 &&
                      std::all_of(level.begin(), level.end(), [](char c) { return c >= '0' && c <= '9'; });
        int n = digits ? std::stoi(level) : -1;
        if (n < lowest || n > highest) {
            error = "--method " + name + " takes a level from " + std::to_string(lowest) + " to " +
                    std::to_string(highest) + ", not " + level;
            return false;
        }
        m.Level = n;
    }
    method = m;
    return true;
}

bool WriteArchive(const std::vector<PACKENTRY> &entries, const std::string &path, int level, std::string &error)
{
    PACKMETHOD m;
    m.Level = level;
    return WriteArchive(entries, path, m, error);
}

bool WriteArchive(const std::vector<PACKENTRY> &entries, const std::string &path, const PACKMETHOD &method,
                  std::string &error)
{
    std::string temp = path + ".part";
    bool ok;
    {
        FILEHANDLE out(OpenPath(temp, "wb"));
        if (!out) {
            error = temp + ": cannot be written";
            return false;
        }
        ok = WriteEntries(entries, out.get(), method, error);
        bool written = !ferror(out.get());
        if (fclose(out.release()) != 0)
            written = false;
        if (ok && !written) {
            error = "write failed";
            ok = false;
        }
    }
    if (ok)
        ok = MoveOver(temp, path, error);
    if (!ok) {
        if (error.rfind("write failed", 0) == 0)
            error = temp + ": " + error;
        RemoveFile(temp);
    }
    return ok;
}
