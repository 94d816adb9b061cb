// ZIP container reader over zlib's raw inflate and zstd's decoder: end of central
// directory (Zip64 too), central directory, local headers and data descriptors. Knows
// nothing of paths or of the installer's rules; those belong to unzipper.
//
// Promises: every offset and size the archive claims is checked against the archive
// before it is used; an entry's bytes reach the sink in pieces of at most
// ZIPARCHIVE::BUFFERSIZE, so memory stays bounded whatever the entry's size (a zstd
// entry's window is at most ZIPDECODER::ZSTD_WINDOW_MAX); the CRC-32 and the size of
// every extracted entry are checked. Messages name the entry.
//
// Threads: after Open, the listing does not change and the archive is read by offset
// only, so several threads may extract entries at once, each with a ZIPDECODER of its
// own (the Extract that takes one). Open and Close belong to one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct ZIPENTRY {
    std::string Name;          // UTF-8 (code page 437 names converted); "\" is kept
    uint64_t Size = 0;         // uncompressed bytes
    uint64_t CompressedSize = 0;
    uint64_t HeaderOffset = 0; // local header
    uint64_t DataLimit = 0;    // the next local header or the central directory
    uint32_t Crc = 0;
    uint16_t Method = 0;       // 0 stored, 8 deflated, 93 zstd; others are listed but not extracted
    uint16_t Flags = 0;        // general-purpose bits: 0 encrypted, 3 data descriptor, 11 UTF-8
    uint16_t DosDate = 0;      // local time as the archiver saw it
    uint16_t DosTime = 0;
    bool HasUtcTime = false;   // from the NTFS (0x000a) or extended-timestamp (0x5455) field
    int64_t UtcTime = 0;       // 100 ns ticks since 1970-01-01 UTC
    bool IsDirectory = false;
};

// Receives an entry's bytes in order; false (with a message) stops the extraction.
class ZIPSINK {
public:
    virtual ~ZIPSINK() = default;
    virtual bool Write(const void *data, size_t size, std::string &error) = 0;
};

// One thread's working memory for extraction: the input and output buffers and the
// decompressors, made when first needed and reused for every entry.
class ZIPDECODER {
public:
    // The largest zstd window accepted (the packager writes at most 8 MiB).
    static constexpr unsigned ZSTD_WINDOW_LOG_MAX = 24;
    static constexpr size_t ZSTD_WINDOW_MAX = size_t(1) << ZSTD_WINDOW_LOG_MAX;

    ZIPDECODER();
    ~ZIPDECODER();
    ZIPDECODER(const ZIPDECODER &) = delete;
    ZIPDECODER &operator=(const ZIPDECODER &) = delete;

private:
    friend class ZIPARCHIVE;
    std::vector<unsigned char> inbuf, outbuf;
    void *inflater = nullptr;  // z_stream
    void *zstd = nullptr;      // ZSTD_DCtx
};

class ZIPARCHIVE {
public:
    static constexpr size_t BUFFERSIZE = 256 * 1024;

    ZIPARCHIVE();
    ~ZIPARCHIVE();
    ZIPARCHIVE(const ZIPARCHIVE &) = delete;
    ZIPARCHIVE &operator=(const ZIPARCHIVE &) = delete;

    // Reads the central directory of a file (path in the C library's narrow form) or of
    // bytes the caller keeps alive until Close. On failure nothing is listed.
    bool Open(const char *path, std::string &error);
    bool OpenMemory(const void *data, size_t size, std::string &error);
    // The archive that fills size bytes from offset of an open file, which it owns from
    // now on (null: the file could not be opened; UINT64_MAX: up to its end). name is for
    // messages.
    bool OpenPart(FILE *part, uint64_t offset, uint64_t size, const char *name, std::string &error);
    void Close();

    // In the order of the central directory.
    const std::vector<ZIPENTRY> &Entries() const { return entries; }

    // Streams entry index through sink. False, with a message naming the entry, for an
    // encrypted entry, a method other than stored, deflated or zstd, damaged data, a
    // wrong size or CRC-32, or when the sink refuses. The first form uses the archive's
    // own decoder (one thread); the second may run on several threads at once, each
    // with its own decoder.
    bool Extract(size_t index, ZIPSINK &sink, std::string &error);
    bool Extract(size_t index, ZIPSINK &sink, ZIPDECODER &decoder, std::string &error) const;

private:
    // Reads by offset, without a shared file position: safe on several threads.
    bool ReadAt(uint64_t offset, void *buffer, size_t size) const;
    bool Parse(std::string &error);
    bool CheckDescriptor(const ZIPENTRY &e, uint64_t dataend, std::string &error) const;

    FILE *file = nullptr;
    const unsigned char *memory = nullptr;
    uint64_t archivesize = 0;
    uint64_t base = 0;  // where the archive starts in file
    std::vector<ZIPENTRY> entries;
    ZIPDECODER decoder;
};

// The name of a compression method for messages ("deflate", "zstd", "method 12").
std::string ZipMethodName(uint16_t method);

// Code page 437 bytes as UTF-8.
std::string ZipCp437ToUtf8(const char *text, size_t length);
