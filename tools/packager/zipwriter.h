// Writes a product archive repeatably: the same entries give the same bytes on any
// machine, in any time zone. Names as given (sorted by PackList), "/" between folders,
// flag bit 11 for names outside ASCII; files deflated through zlib or compressed with
// zstd (stored at level 0 and when empty), folders stored; times from the files: the DOS field in UTC and the
// exact second in an extended-timestamp field; entries marked as made on DOS with plain
// file attributes. Sizes and offsets must stay below 4 GiB; past 65535 entries the count
// goes into a Zip64 end record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "folderwalk.h"
#include "setup/archive/zipformat.h"

struct PACKENTRY {
    std::string Name;     // in the archive; folders end in "/"
    std::string Source;   // the file's path; empty for a folder
    uint64_t Size = 0;
    int64_t ModTime = 0;  // seconds since 1970-01-01 UTC
};

// The files and empty folders of a listing of root, sorted by their UTF-8 bytes.
std::vector<PACKENTRY> PackList(const std::string &root, const std::vector<FOLDERITEM> &items);

// How files are compressed: deflate (levels 0 to 9; 0 stores) or zstd (levels 1 to 22,
// with a window of at most 8 MiB, so the reader's memory stays bounded).
struct PACKMETHOD {
    uint16_t Method = ZIPFORMAT::METHOD_DEFLATED;  // or ZIPFORMAT::METHOD_ZSTD
    int Level = 9;
};
constexpr int PACK_ZSTD_DEFAULT_LEVEL = 19;
constexpr unsigned PACK_ZSTD_WINDOW_LOG = 23;

// "deflate", "deflate:N", "zstd" or "zstd:N" into method; false with a message.
bool ParsePackMethod(const std::string &text, PACKMETHOD &method, std::string &error);

// Writes beside path first and moves the result over path only when it is whole.
// False with a message naming the file concerned. The form with a level deflates.
bool WriteArchive(const std::vector<PACKENTRY> &entries, const std::string &path, const PACKMETHOD &method,
                  std::string &error);
bool WriteArchive(const std::vector<PACKENTRY> &entries, const std::string &path, int level, std::string &error);

// DOS date and time (high and low 16 bits) of a UTC time, clamped to 1980..2107.
uint32_t DosDateTime(int64_t utc);
