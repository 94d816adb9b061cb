// The single-file installer's payload: the setup folder appended to the setup program
// (the stub), found through a trailer at the end of the file.
//
//     stub image (padded to 8) | payload: directory, then the files | trailer (64 bytes)
//     [| Authenticode certificate table, when the file is signed]
//
// The trailer records where the payload starts, its length and its SHA-256; a signature
// appended later covers payload and trailer, and the trailer is found in front of the
// certificate table that the program's header names. The directory lists each file by
// kind: files placed in a private folder at run time, archives read in place, and the
// recipe that turns the file's first bytes back into the stub as it was before the
// payload was appended (with its own signature, if it had one), the program that
// "CopyToDest" installs as the uninstaller.
//
// Promises: parsing checks every offset, size and name against the bytes it was given;
// nothing here touches the file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace PAYLOAD {

const size_t TRAILER_SIZE = 64;
const size_t SHA256_SIZE = 32;
const size_t MAX_NAME = 240;

enum KIND : uint8_t {
    FILE_PLACED = 1,   // written into the private folder (setup.cfg, libraries, texts)
    FILE_ARCHIVE = 2,  // setup.fil, custom.fil: read in place
    FILE_STUB = 3,     // the recipe of the plain stub
};

struct TRAILER {
    uint64_t Start = 0;  // file offset of the payload
    uint64_t Size = 0;   // bytes from Start to the trailer, all covered by Sha256
    unsigned char Sha256[SHA256_SIZE] = {};
};

struct ITEM {
    KIND Kind = FILE_PLACED;
    std::string Name;
    uint64_t Offset = 0;  // from the payload's start
    uint64_t Size = 0;
};

// Where the stub's header fields that signing changes lie, and the stub's values.
struct STUBRECIPE {
    uint32_t Checksum = 0;       // the optional header's checksum
    uint32_t CertOffset = 0;     // the certificate table's directory entry
    uint32_t CertSize = 0;
    uint32_t ImageLength = 0;    // the stub's bytes taken from the file's start
    unsigned char Sha256[SHA256_SIZE] = {};  // of the whole stub
    std::string Tail;            // the stub's bytes past the image (its signature)
};

// What a PE32 program's header says, as far as the payload needs it.
struct PEINFO {
    uint64_t ChecksumAt = 0;   // file offset of the checksum field
    uint64_t CertEntryAt = 0;  // file offset of the certificate table's entry (8 bytes)
    uint32_t CertOffset = 0, CertSize = 0;
    uint64_t ImageEnd = 0;     // end of the last section's raw data (or of the headers)
    // The COFF string table (long section names, such as ".eh_frame", that strip keeps)
    // lies here when not 0; its length is its first four bytes: ExtendImage adds it.
    uint64_t StringTableAt = 0;
};

// Reads the header of a PE32 program from its first bytes (at least the headers and
// the section table; 4096 bytes are enough for ours). False with a reason when the
// bytes are not one.
bool ParsePe(const unsigned char *head, size_t size, PEINFO &pe, std::string &error);

// The image then ends past the string table of that length (its first four bytes).
void ExtendImage(PEINFO &pe, uint32_t stringtablelength);

// The end of the bytes the trailer closes: the certificate table's offset when it ends
// the file, else the file size. False when the header names a table outside the file.
bool ContentEnd(const PEINFO &pe, uint64_t filesize, uint64_t &end, std::string &error);

// The trailer in the bytes that end at the content's end (tail is the last up to 72
// bytes before it; zero padding of up to 7 bytes behind the trailer is skipped). False
// when there is none; reason says why when something like one is there but damaged.
bool FindTrailer(const unsigned char *tail, size_t size, uint64_t tailend, TRAILER &t, std::string &reason);
std::string TrailerBytes(const TRAILER &t);

// The directory at the payload's start; data/size are the payload's first bytes (at
// most the whole payload). needed receives the directory's length when size is too
// short. Checks every item lies inside payloadsize, names are plain file names, unique
// without regard to case, archives only setup.fil and custom.fil, one recipe.
bool ParseDirectory(const unsigned char *data, size_t size, uint64_t payloadsize, std::vector<ITEM> &items,
                    size_t &needed, std::string &error);
// The directory's bytes for items whose offsets are already set; DirectorySize gives
// its length for a list of names, so the caller can place the files behind it.
std::string DirectoryBytes(const std::vector<ITEM> &items);
size_t DirectorySize(const std::vector<ITEM> &items);

bool ParseRecipe(const unsigned char *data, size_t size, STUBRECIPE &r, std::string &error);
std::string RecipeBytes(const STUBRECIPE &r);

// Sets the two header fields of a stub's first bytes to the recipe's values.
void ApplyRecipeHeader(const PEINFO &pe, const STUBRECIPE &r, unsigned char *image, size_t size);

// SHA-256 over pieces of bytes.
class SHA256 {
public:
    SHA256();
    ~SHA256();
    SHA256(const SHA256 &) = delete;
    SHA256 &operator=(const SHA256 &) = delete;
    bool Ok() const { return handle != nullptr; }
    void Update(const void *data, size_t size);
    void Final(unsigned char out[SHA256_SIZE]);

private:
    void *handle = nullptr;
};

std::string Hex(const unsigned char *data, size_t size);

// The place of an archive that lies inside another file. The single-file program
// places setup.fil and custom.fil here; the archive reader opens a placed name there
// instead of as a file of its own.
struct PART {
    std::string Name;  // "setup.fil", "custom.fil"
    std::string File;  // the containing file, UTF-8
    uint64_t Offset = 0, Size = 0;
};
void PlacePart(const PART &part);
void ClearParts();
// The placed part named name (no regard to case), or null.
const PART *FindPart(const char *name);
// The containing file opened for reading, denying others the right to write it while
// it is open (on Windows); null when it cannot be opened.
FILE *OpenPartFile(const PART &part);

}  // namespace PAYLOAD
