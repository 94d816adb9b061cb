// The ZIP container's numbers, shared by the reader (unzip) and the packager's writer
// (zipwriter): record signatures and fixed sizes, compression methods, flag bits,
// extra-field tags, and little-endian reads and writes of the fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZIPFORMAT {

// Record signatures.
constexpr uint32_t SIG_LOCAL = 0x04034b50;
constexpr uint32_t SIG_CENTRAL = 0x02014b50;
constexpr uint32_t SIG_END = 0x06054b50;
constexpr uint32_t SIG_END64 = 0x06064b50;
constexpr uint32_t SIG_LOCATOR64 = 0x07064b50;
constexpr uint32_t SIG_DESCRIPTOR = 0x08074b50;

// Fixed parts of the records, before their names, extra fields and comments.
constexpr size_t LOCAL_SIZE = 30;
constexpr size_t CENTRAL_SIZE = 46;
constexpr size_t END_SIZE = 22;
constexpr size_t END64_SIZE = 56;
constexpr size_t LOCATOR64_SIZE = 20;
// The end record's comment is at most this long, so the record lies in the file's tail.
constexpr size_t MAX_COMMENT = 65535;

// Field offsets inside the local header.
constexpr size_t LOCAL_NAMELEN = 26;
constexpr size_t LOCAL_EXTRALEN = 28;

// Compression methods.
constexpr uint16_t METHOD_STORED = 0;
constexpr uint16_t METHOD_DEFLATED = 8;
constexpr uint16_t METHOD_ZSTD = 93;

// General-purpose flag bits.
constexpr uint16_t FLAG_ENCRYPTED = 0x0001;
constexpr uint16_t FLAG_DESCRIPTOR = 0x0008;
constexpr uint16_t FLAG_STRONG_ENCRYPTION = 0x0040;
constexpr uint16_t FLAG_UTF8 = 0x0800;

// "Version needed to extract" and "made by" (low byte: 2.0; high byte: host).
constexpr uint16_t VERSION_DEFAULT = 20;
constexpr uint16_t VERSION_ZIP64 = 45;
constexpr uint16_t VERSION_ZSTD = 63;

// Extra-field tags.
constexpr uint16_t EXTRA_ZIP64 = 0x0001;
constexpr uint16_t EXTRA_NTFS = 0x000a;
constexpr uint16_t EXTRA_TIMESTAMP = 0x5455;
constexpr uint16_t EXTRA_UNICODE_PATH = 0x7075;

// Fields at their 32-bit limit that a Zip64 field then carries.
constexpr uint32_t SATURATED32 = 0xffffffff;
constexpr uint16_t SATURATED16 = 0xffff;

// DOS attributes of the central directory.
constexpr uint32_t ATTR_DIRECTORY = 0x10;
constexpr uint32_t ATTR_ARCHIVE = 0x20;

inline uint16_t Get16(const unsigned char *p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t Get32(const unsigned char *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint64_t Get64(const unsigned char *p) { return uint64_t(Get32(p)) | uint64_t(Get32(p + 4)) << 32; }

inline void Put16(std::string &out, uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>((v >> 8) & 0xff));
}
inline void Put32(std::string &out, uint32_t v)
{
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

}  // namespace ZIPFORMAT
