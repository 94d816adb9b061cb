// Arbitrary bytes as a ZIP archive: listing and extracting never fail hard, no entry
// yields more bytes than it claims or a piece larger than the buffer, a successful
// extraction yields exactly the claimed size, and no accepted path leaves its folder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "setup/archive/unzip.h"
#include "setup/archive/unzipper.h"

namespace {

void Check(bool ok, const char *what)
{
    if (!ok) {
        fprintf(stderr, "unzip_fuzz: %s\n", what);
        abort();
    }
}

class SINK : public ZIPSINK {
public:
    uint64_t bytes = 0;
    bool Write(const void *, size_t size, std::string &) override
    {
        Check(size > 0 && size <= ZIPARCHIVE::BUFFERSIZE, "piece larger than the buffer");
        bytes += size;
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZIPARCHIVE zip;
    std::string error;
    if (!zip.OpenMemory(data, size, error)) {
        Check(!error.empty() && zip.Entries().empty(), "failure without a message");
        return 0;
    }
    for (size_t i = 0; i < zip.Entries().size() && i < 64; i++) {
        const ZIPENTRY &e = zip.Entries()[i];
        Check(e.HeaderOffset + 30 + e.CompressedSize <= size, "entry claims bytes past the end");
        std::string reason, path = UnzipSafePath(e.Name, reason);
        Check(path.empty() != reason.empty(), "a path comes with a reason or none");
        Check(path.empty() || (path[0] != '/' && path.find(':') == std::string::npos &&
                               ("/" + path + "/").find("/../") == std::string::npos),
              "unsafe path accepted");
        SINK sink;
        bool ok = zip.Extract(i, sink, error);
        Check(sink.bytes <= e.Size, "more bytes than claimed");
        Check(!ok || sink.bytes == e.Size, "success with a wrong size");
        Check(ok || !error.empty(), "failure without a message");
    }
    return 0;
}
