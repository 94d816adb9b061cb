// Arbitrary bytes as the single-file installer's pieces: the header of a program, the
// trailer before a file's end, the directory and the stub recipe. Parsing never fails
// hard, every accepted item lies inside the payload, accepted names are plain, and what
// is accepted writes back to the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "setup/archive/payload.h"

namespace {

void Check(bool ok, const char *what)
{
    if (!ok) {
        fprintf(stderr, "payload_fuzz: %s\n", what);
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string error;
    PAYLOAD::PEINFO pe;
    if (PAYLOAD::ParsePe(data, size, pe, error)) {
        Check(pe.ChecksumAt + 4 <= size && pe.CertEntryAt + 8 <= size, "header fields outside the header");
        uint64_t end = 0;
        if (PAYLOAD::ContentEnd(pe, size, end, error))
            Check(end <= size, "content ends past the file");
        std::vector<unsigned char> copy(data, data + size);
        PAYLOAD::STUBRECIPE r;
        PAYLOAD::ApplyRecipeHeader(pe, r, copy.data(), copy.size());
    }

    PAYLOAD::TRAILER t;
    uint64_t tailend = size + 1000;
    if (PAYLOAD::FindTrailer(data, size, tailend, t, error)) {
        Check(t.Start + t.Size <= tailend - PAYLOAD::TRAILER_SIZE, "trailer names bytes behind itself");
        std::string back = PAYLOAD::TrailerBytes(t);
        Check(back.size() == PAYLOAD::TRAILER_SIZE, "trailer size");
    }

    std::vector<PAYLOAD::ITEM> items;
    size_t needed = 0;
    uint64_t payloadsize = size + (size > 0 ? data[0] : 0) * 100;
    if (PAYLOAD::ParseDirectory(data, size, payloadsize, items, needed, error)) {
        size_t dirsize = PAYLOAD::DirectorySize(items);
        Check(dirsize <= size, "directory longer than its bytes");
        Check(PAYLOAD::DirectoryBytes(items) == std::string(reinterpret_cast<const char *>(data), dirsize),
              "directory does not write back");
        for (const PAYLOAD::ITEM &item : items) {
            Check(item.Offset >= dirsize && item.Offset + item.Size <= payloadsize, "item outside the payload");
            Check(item.Name.find_first_of("\\/:") == std::string::npos && item.Name != "..", "name not plain");
        }
    } else {
        Check(items.empty(), "refused directory left items");
    }

    PAYLOAD::STUBRECIPE r;
    if (PAYLOAD::ParseRecipe(data, size, r, error))
        Check(PAYLOAD::RecipeBytes(r) == std::string(reinterpret_cast<const char *>(data), size),
              "recipe does not write back");
    return 0;
}
