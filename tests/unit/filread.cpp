// Lists an archive through the installer's own reader and checks every entry's data:
// one line per entry, "name<TAB>size<TAB>crc32", hex, as read (the CRC-32 the reader checked).
#include <cstdio>
#include <string>
#include <zlib.h>

#include "setup/core/unzip.h"

namespace {

class CRCSINK : public ZIPSINK {
public:
    uLong crc = crc32(0L, Z_NULL, 0);
    uint64_t size = 0;
    bool Write(const void *data, size_t n, std::string &) override
    {
        crc = crc32(crc, static_cast<const Bytef *>(data), static_cast<uInt>(n));
        size += n;
        return true;
    }
};

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: filread ARCHIVE\n");
        return 2;
    }
    ZIPARCHIVE zip;
    std::string error;
    if (!zip.Open(argv[1], error)) {
        fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    for (size_t i = 0; i < zip.Entries().size(); i++) {
        const ZIPENTRY &e = zip.Entries()[i];
        CRCSINK sink;
        if (!e.IsDirectory && !zip.Extract(i, sink, error)) {
            fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        printf("%s\t%llu\t%08lx\t%lld\n", e.Name.c_str(), static_cast<unsigned long long>(sink.size), sink.crc,
               static_cast<long long>(e.HasUtcTime ? e.UtcTime / 10000000 : -1));
    }
    return 0;
}
