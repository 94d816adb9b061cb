// Extracts a whole archive with the installer's archive reader, for comparisons with
// other extractors on the same archive:
//     unzip_extract [--threads N] ARCHIVE DESTINATION
// N workers (default: as the installer chooses, the usable cores up to 8; 1 extracts on
// one thread, entry after entry).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "setup/archive/unzipper.h"

int main(int argc, char **argv)
{
    unsigned threads = 0;
    if (argc == 5 && strcmp(argv[1], "--threads") == 0) {
        threads = unsigned(atoi(argv[2]));
        argv += 2, argc -= 2;
    }
    if (argc != 3) {
        fprintf(stderr, "usage: unzip_extract [--threads N] ARCHIVE DESTINATION\n");
        return 2;
    }
    UNZIPPER zip;
    if (!zip.Open(argv[1], nullptr, nullptr)) {
        fprintf(stderr, "%s\n", zip.LastError());
        return 1;
    }
    UNZIPRUN run;
    run.Done = [](size_t, int) { return true; };
    run.Retry = [&](size_t) {
        fprintf(stderr, "%s\n", zip.LastError());
        return false;
    };
    return zip.ExtractAll(argv[2], run, threads) ? 0 : 1;
}
