// Reads an archive as the installer does and extracts it into a folder: the container
// (every entry's data through its CRC-32 check) and UNZIPPER's listing and extraction.
// One line per entry: "name<TAB>size<TAB>utc seconds (-1 without)".
#include <cstdio>
#include <string>

#include "setup/archive/unzip.h"
#include "setup/archive/unzipper.h"

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: filread ARCHIVE DESTINATION\n");
        return 2;
    }
    ZIPARCHIVE zip;
    std::string error;
    if (!zip.Open(argv[1], error)) {
        fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    UNZIPPER reader;
    if (!reader.Open(argv[1], "", "")) {
        fprintf(stderr, "%s: %s\n", argv[1], reader.LastError());
        return 1;
    }
    STRING name;
    size_t i = 0;
    for (uint64_t size = reader.First(name); !name.IsNull() && name.StrLen > 0; size = reader.Next(name), i++) {
        const ZIPENTRY &e = zip.Entries()[i];
        if (e.Name != name.Buffer || !reader.Extract(name.Buffer, argv[2])) {
            fprintf(stderr, "%s: %s\n", name.Buffer, reader.LastError());
            return 1;
        }
        printf("%s\t%llu\t%lld\n", name.Buffer, static_cast<unsigned long long>(size),
               static_cast<long long>(e.HasUtcTime ? e.UtcTime / 10000000 : -1));
    }
    reader.Close();
    return i == zip.Entries().size() ? 0 : 1;
}
