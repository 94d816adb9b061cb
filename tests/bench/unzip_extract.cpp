// Extracts a whole archive with the installer's archive reader, for comparisons with
// other extractors on the same archive: unzip_extract ARCHIVE DESTINATION
#include <cstdio>

#include "setup/archive/unzipper.h"

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: unzip_extract ARCHIVE DESTINATION\n");
        return 2;
    }
    UNZIPPER zip;
    if (!zip.Open(argv[1], nullptr, nullptr)) {
        fprintf(stderr, "%s\n", zip.LastError());
        return 1;
    }
    STRING name;
    for (zip.First(name); name.StrLen > 0; zip.Next(name)) {
        if (!zip.Extract(name.Buffer, argv[2])) {
            fprintf(stderr, "%s\n", zip.LastError());
            return 1;
        }
    }
    return 0;
}
