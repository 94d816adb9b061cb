// The single-file installer's payload format: trailer, directory, stub recipe, the PE
// header fields that signing changes, the checksum, and the placed archive parts.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "setup/archive/payload.h"
#include "setup/archive/unzip.h"
#include "setup/archive/unzipper.h"

namespace {

using PAYLOAD::ITEM;

const unsigned char *U(const std::string &s) { return reinterpret_cast<const unsigned char *>(s.data()); }

void Put32(std::string &s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        s[at + i] = char(v >> (8 * i) & 0xff);
}
void Put16(std::string &s, size_t at, uint16_t v)
{
    s[at] = char(v & 0xff);
    s[at + 1] = char(v >> 8);
}

// A PE32 header with two sections; the second's raw data ends at 0x1800.
std::string Pe()
{
    std::string h(0x400, '\0');
    h[0] = 'M', h[1] = 'Z';
    Put32(h, 60, 0x80);
    memcpy(&h[0x80], "PE\0\0", 4);
    Put16(h, 0x84 + 2, 2);      // sections
    Put16(h, 0x84 + 16, 0xe0);  // optional header size
    size_t opt = 0x98;
    Put16(h, opt, 0x10b);
    Put32(h, opt + 60, 0x400);  // size of headers
    Put32(h, opt + 64, 0x1234); // checksum
    Put32(h, opt + 92, 16);     // directories
    size_t table = opt + 0xe0;
    Put32(h, table + 16, 0x800), Put32(h, table + 20, 0x400);
    Put32(h, table + 40 + 16, 0x1000), Put32(h, table + 40 + 20, 0x800);
    return h;
}

std::vector<ITEM> Items(std::initializer_list<ITEM> list)
{
    std::vector<ITEM> items(list);
    uint64_t at = PAYLOAD::DirectorySize(items);
    for (ITEM &i : items) {
        i.Offset = at;
        at += i.Size;
    }
    return items;
}

std::vector<ITEM> Good()
{
    return Items({{PAYLOAD::FILE_STUB, "setup.exe", 0, 48},
                  {PAYLOAD::FILE_PLACED, "setup.cfg", 0, 10},
                  {PAYLOAD::FILE_PLACED, "setupenglish.dll", 0, 100},
                  {PAYLOAD::FILE_ARCHIVE, "setup.fil", 0, 1000},
                  {PAYLOAD::FILE_ARCHIVE, "CUSTOM.FIL", 0, 5}});
}

uint64_t End(const std::vector<ITEM> &items) { return items.back().Offset + items.back().Size; }

}  // namespace

TEST(Payload, DirectoryWritesAndReadsBack)
{
    std::vector<ITEM> items = Good();
    std::string bytes = PAYLOAD::DirectoryBytes(items);
    EXPECT_EQ(PAYLOAD::DirectorySize(items), bytes.size());
    std::vector<ITEM> back;
    size_t needed = 0;
    std::string error;
    ASSERT_TRUE(PAYLOAD::ParseDirectory(U(bytes), bytes.size(), End(items), back, needed, error)) << error;
    ASSERT_EQ(items.size(), back.size());
    for (size_t i = 0; i < items.size(); i++) {
        EXPECT_EQ(items[i].Kind, back[i].Kind);
        EXPECT_EQ(items[i].Name, back[i].Name);
        EXPECT_EQ(items[i].Offset, back[i].Offset);
        EXPECT_EQ(items[i].Size, back[i].Size);
    }
    // A short read asks for the whole directory.
    EXPECT_FALSE(PAYLOAD::ParseDirectory(U(bytes), 40, End(items), back, needed, error));
    EXPECT_GT(needed, 40u);
    EXPECT_TRUE(back.empty());
}

TEST(Payload, DirectoriesRefused)
{
    struct CASE {
        const char *what;
        std::vector<ITEM> items;
        uint64_t shrink;  // the payload this much shorter than the items need
    };
    std::vector<CASE> cases = {
        {"a folder in a name", Items({{PAYLOAD::FILE_STUB, "setup.exe", 0, 4}, {PAYLOAD::FILE_PLACED, "a\\b.txt", 0, 1},
                                      {PAYLOAD::FILE_ARCHIVE, "setup.fil", 0, 1}}), 0},
        {"a parent", Items({{PAYLOAD::FILE_STUB, "setup.exe", 0, 4}, {PAYLOAD::FILE_PLACED, "..", 0, 1},
                            {PAYLOAD::FILE_ARCHIVE, "setup.fil", 0, 1}}), 0},
        {"a device", Items({{PAYLOAD::FILE_STUB, "setup.exe", 0, 4}, {PAYLOAD::FILE_PLACED, "nul.txt", 0, 1},
                            {PAYLOAD::FILE_ARCHIVE, "setup.fil", 0, 1}}), 0},
        {"a stream", Items({{PAYLOAD::FILE_STUB, "setup.exe", 0, 4}, {PAYLOAD::FILE_PLACED, "a.txt:x", 0, 1},
                            {PAYLOAD::FILE_ARCHIVE, "setup.fil", 0, 1}}), 0},
        {"one name twice", Items({{PAYLOAD::FILE_STUB, "setup.exe", 0, 4}, {PAYLOAD::FILE_PLACED, "setup.cfg", 0, 1},
                                  {PAYLOAD::FILE_PLACED, "SETUP.CFG", 0, 1}, {PAYLOAD::FILE_ARCHIVE, "setup.fil", 0, 1}}), 0},
        {"an archive of another name", Items({{PAYLOAD::FILE_STUB, "setup.exe", 0, 4},
                                              {PAYLOAD::FILE_ARCHIVE, "setup.fil", 0, 1},
                                              {PAYLOAD::FILE_ARCHIVE, "other.fil", 0, 1}}), 0},
        {"setup.exe placed", Items({{PAYLOAD::FILE_STUB, "setup.exe", 0, 4}, {PAYLOAD::FILE_PLACED, "Setup.exe", 0, 1},
                                    {PAYLOAD::FILE_ARCHIVE, "setup.fil", 0, 1}}), 0},
        {"no recipe", Items({{PAYLOAD::FILE_PLACED, "setup.cfg", 0, 4}, {PAYLOAD::FILE_ARCHIVE, "setup.fil", 0, 1}}), 0},
        {"no setup.fil", Items({{PAYLOAD::FILE_STUB, "setup.exe", 0, 4}, {PAYLOAD::FILE_ARCHIVE, "custom.fil", 0, 1}}), 0},
        {"a file past the payload", Good(), 1},
    };
    ITEM overlapping = {PAYLOAD::FILE_PLACED, "setup.cfg", 3, 1};
    std::vector<ITEM> inside = Good();
    inside[1] = overlapping;
    cases.push_back({"a file inside the directory", inside, 0});
    for (const CASE &c : cases) {
        std::string bytes = PAYLOAD::DirectoryBytes(c.items);
        std::vector<ITEM> back;
        size_t needed = 0;
        std::string error;
        EXPECT_FALSE(PAYLOAD::ParseDirectory(U(bytes), bytes.size(), End(c.items) - c.shrink, back, needed, error))
            << c.what;
        EXPECT_TRUE(back.empty()) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(Payload, TrailerFoundBehindPadding)
{
    PAYLOAD::TRAILER t;
    t.Start = 4096;
    t.Size = 1000;
    for (int i = 0; i < 32; i++)
        t.Sha256[i] = (unsigned char)(i * 7);
    std::string trailer = PAYLOAD::TrailerBytes(t);
    ASSERT_EQ(PAYLOAD::TRAILER_SIZE, trailer.size());
    for (size_t pad = 0; pad < 8; pad++) {
        std::string tail = std::string(8, 'x') + trailer + std::string(pad, '\0');
        uint64_t end = t.Start + t.Size + PAYLOAD::TRAILER_SIZE + pad;
        PAYLOAD::TRAILER back;
        std::string reason;
        ASSERT_TRUE(PAYLOAD::FindTrailer(U(tail), tail.size(), end, back, reason)) << pad;
        EXPECT_EQ(t.Start, back.Start);
        EXPECT_EQ(t.Size, back.Size);
        EXPECT_EQ(0, memcmp(t.Sha256, back.Sha256, 32));
    }
}

TEST(Payload, TrailersRefused)
{
    PAYLOAD::TRAILER t;
    t.Start = 4096;
    t.Size = 1000;
    std::string good = PAYLOAD::TrailerBytes(t);
    uint64_t end = t.Start + t.Size + PAYLOAD::TRAILER_SIZE;
    struct CASE {
        const char *what;
        size_t at;
        char value;
        uint64_t end;
        bool damaged;  // a reason is given (not merely "no trailer")
    };
    const CASE cases[] = {
        {"magic", 0, 'B', end, false},
        {"start", 8, 1, end, true},
        {"size", 16, 1, end, true},
        {"version", 56, 2, end, true},
        {"reserved", 60, 1, end, true},
        {"end elsewhere", 0, 'A', end + 8, true},
    };
    for (const CASE &c : cases) {
        std::string bytes = good;
        bytes[c.at] = c.value;
        PAYLOAD::TRAILER back;
        std::string reason;
        EXPECT_FALSE(PAYLOAD::FindTrailer(U(bytes), bytes.size(), c.end, back, reason)) << c.what;
        EXPECT_EQ(c.damaged, !reason.empty()) << c.what;
    }
    // Non-zero bytes behind the trailer are not padding.
    std::string tail = good + "\0\0x";
    PAYLOAD::TRAILER back;
    std::string reason;
    EXPECT_FALSE(PAYLOAD::FindTrailer(U(tail), tail.size(), end + 3, back, reason));
}

TEST(Payload, PeHeaderAndSignatureEnd)
{
    std::string pe = Pe();
    PAYLOAD::PEINFO info;
    std::string error;
    ASSERT_TRUE(PAYLOAD::ParsePe(U(pe), pe.size(), info, error)) << error;
    EXPECT_EQ(0x98u + 64, info.ChecksumAt);
    EXPECT_EQ(0x98u + 96 + 32, info.CertEntryAt);
    EXPECT_EQ(0x1800u, info.ImageEnd);
    EXPECT_EQ(0u, info.StringTableAt);
    uint64_t end = 0;
    EXPECT_TRUE(PAYLOAD::ContentEnd(info, 0x3000, end, error));
    EXPECT_EQ(0x3000u, end);

    // A certificate table that ends the file ends the content where it starts.
    Put32(pe, size_t(info.CertEntryAt), 0x2000);
    Put32(pe, size_t(info.CertEntryAt) + 4, 0x1000);
    ASSERT_TRUE(PAYLOAD::ParsePe(U(pe), pe.size(), info, error));
    EXPECT_TRUE(PAYLOAD::ContentEnd(info, 0x3000, end, error));
    EXPECT_EQ(0x2000u, end);
    EXPECT_FALSE(PAYLOAD::ContentEnd(info, 0x3008, end, error)) << "a table that does not end the file";

    // strip keeps the string table of long section names behind the image.
    Put32(pe, 0x84 + 8, 0x1800);
    Put32(pe, 0x84 + 12, 0);
    ASSERT_TRUE(PAYLOAD::ParsePe(U(pe), pe.size(), info, error));
    EXPECT_EQ(0x1800u, info.StringTableAt);
    PAYLOAD::ExtendImage(info, 14);
    EXPECT_EQ(0x180eu, info.ImageEnd);

    const std::string broken[] = {std::string("MZ"), pe.substr(0, 0x100), std::string(0x400, '\0')};
    for (const std::string &b : broken)
        EXPECT_FALSE(PAYLOAD::ParsePe(U(b), b.size(), info, error));
}

TEST(Payload, RecipeSetsTheHeaderBack)
{
    PAYLOAD::STUBRECIPE r;
    r.Checksum = 0xdeadbeef;
    r.CertOffset = 0x1800;
    r.CertSize = 0x300;
    r.ImageLength = 0x1800;
    r.Sha256[0] = 9;
    r.Tail = std::string("\x01\x02\0\x03", 4);
    std::string bytes = PAYLOAD::RecipeBytes(r);
    PAYLOAD::STUBRECIPE back;
    std::string error;
    ASSERT_TRUE(PAYLOAD::ParseRecipe(U(bytes), bytes.size(), back, error));
    EXPECT_EQ(r.Checksum, back.Checksum);
    EXPECT_EQ(r.CertOffset, back.CertOffset);
    EXPECT_EQ(r.CertSize, back.CertSize);
    EXPECT_EQ(r.ImageLength, back.ImageLength);
    EXPECT_EQ(r.Tail, back.Tail);
    EXPECT_EQ(9, back.Sha256[0]);
    EXPECT_FALSE(PAYLOAD::ParseRecipe(U(bytes), 20, back, error));

    std::string pe = Pe();
    PAYLOAD::PEINFO info;
    ASSERT_TRUE(PAYLOAD::ParsePe(U(pe), pe.size(), info, error));
    PAYLOAD::ApplyRecipeHeader(info, r, reinterpret_cast<unsigned char *>(&pe[0]), pe.size());
    ASSERT_TRUE(PAYLOAD::ParsePe(U(pe), pe.size(), info, error));
    EXPECT_EQ(0x1800u, info.CertOffset);
    EXPECT_EQ(0x300u, info.CertSize);
    EXPECT_EQ(std::string("\xef\xbe\xad\xde"), pe.substr(size_t(info.ChecksumAt), 4));
}

TEST(Payload, Sha256KnownValues)
{
    struct CASE {
        std::string input;
        const char *hex;
    };
    const CASE cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const CASE &c : cases) {
        PAYLOAD::SHA256 hash;
        ASSERT_TRUE(hash.Ok());
        // In uneven pieces, as the file is read.
        for (size_t at = 0; at < c.input.size(); at += 65537)
            hash.Update(c.input.data() + at, std::min<size_t>(65537, c.input.size() - at));
        unsigned char digest[32];
        hash.Final(digest);
        EXPECT_EQ(c.hex, PAYLOAD::Hex(digest, 32));
    }
}

TEST(Payload, PartsFoundByNameWithoutCase)
{
    PAYLOAD::ClearParts();
    EXPECT_EQ(nullptr, PAYLOAD::FindPart("setup.fil"));
    PAYLOAD::PART part;
    part.Name = "setup.fil";
    part.File = "x.exe";
    part.Offset = 10;
    part.Size = 20;
    PAYLOAD::PlacePart(part);
    part.Offset = 30;
    PAYLOAD::PlacePart(part);
    const PAYLOAD::PART *found = PAYLOAD::FindPart("SETUP.FIL");
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(30u, found->Offset);
    EXPECT_EQ(nullptr, PAYLOAD::FindPart("custom.fil"));
    EXPECT_EQ(nullptr, PAYLOAD::FindPart(nullptr));
    PAYLOAD::ClearParts();
    EXPECT_EQ(nullptr, PAYLOAD::FindPart("setup.fil"));
}

namespace {

void Le(std::string &s, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        s += char(v >> (8 * i) & 0xff);
}

// One stored entry, as any ZIP writer makes it.
std::string StoredZip(const std::string &name, const std::string &data)
{
    uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef *>(data.data()), uInt(data.size())));
    std::string z;
    Le(z, 0x04034b50, 4), Le(z, 20, 2), Le(z, 0, 2), Le(z, 0, 2), Le(z, 0, 2), Le(z, 0x21, 2);
    Le(z, crc, 4), Le(z, data.size(), 4), Le(z, data.size(), 4), Le(z, name.size(), 2), Le(z, 0, 2);
    z += name + data;
    size_t central = z.size();
    Le(z, 0x02014b50, 4), Le(z, 20, 2), Le(z, 20, 2), Le(z, 0, 2), Le(z, 0, 2), Le(z, 0, 2), Le(z, 0x21, 2);
    Le(z, crc, 4), Le(z, data.size(), 4), Le(z, data.size(), 4), Le(z, name.size(), 2), Le(z, 0, 2), Le(z, 0, 2);
    Le(z, 0, 2), Le(z, 0, 2), Le(z, 0, 4), Le(z, 0, 4);
    z += name;
    size_t centralsize = z.size() - central;
    Le(z, 0x06054b50, 4), Le(z, 0, 2), Le(z, 0, 2), Le(z, 1, 2), Le(z, 1, 2), Le(z, centralsize, 4), Le(z, central, 4);
    Le(z, 0, 2);
    return z;
}

class TEXTSINK : public ZIPSINK {
public:
    std::string text;
    bool Write(const void *data, size_t size, std::string &) override
    {
        text.append(static_cast<const char *>(data), size);
        return true;
    }
};

}  // namespace

TEST(Payload, ArchiveReadInPlaceInsideAnotherFile)
{
    std::string zip = StoredZip("docs/readme.txt", "read me, in place\n");
    // Bytes before and behind it that look like an archive's end must not count.
    std::string before = std::string(1000, 'p') + StoredZip("other.txt", "not this one");
    std::string file = before + zip + StoredZip("later.txt", "nor this");
    std::string path = ::testing::TempDir() + "payload_part.bin";
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    fwrite(file.data(), 1, file.size(), f);
    fclose(f);

    PAYLOAD::PART part;
    part.Name = "setup.fil";
    part.File = path;
    part.Offset = before.size();
    part.Size = zip.size();
    ZIPARCHIVE archive;
    std::string error;
    ASSERT_TRUE(archive.OpenPart(PAYLOAD::OpenPartFile(part), part.Offset, part.Size, "setup.fil", error)) << error;
    ASSERT_EQ(1u, archive.Entries().size());
    EXPECT_EQ("docs/readme.txt", archive.Entries()[0].Name);
    TEXTSINK sink;
    ASSERT_TRUE(archive.Extract(0, sink, error)) << error;
    EXPECT_EQ("read me, in place\n", sink.text);
    archive.Close();

    EXPECT_FALSE(archive.OpenPart(PAYLOAD::OpenPartFile(part), part.Offset, file.size(), "setup.fil", error))
        << "a part past the file's end";
    EXPECT_FALSE(archive.OpenPart(nullptr, 0, 10, "setup.fil", error));
    EXPECT_NE(std::string::npos, error.find("setup.fil"));

    // The installer's reader opens a placed name there.
    PAYLOAD::ClearParts();
    PAYLOAD::PlacePart(part);
    UNZIPPER reader;
    ASSERT_TRUE(reader.Open("setup.fil", "", ""));
    EXPECT_EQ(1u, reader.Count());
    EXPECT_STREQ("docs/readme.txt", reader.Name(0));
    reader.Close();
    PAYLOAD::ClearParts();
    remove(path.c_str());
}
