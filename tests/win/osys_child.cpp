// A second process for the registry and version tests: it acts through the library and
// prints what it found, so tests (and the black-box script) can check across processes.
//   winversion                                  exit code = OSYS::WinVersion()
//   write SEL ROOT NAME VALUE TEXT              REGISTRY::Write of a string value
//   writebin SEL ROOT NAME VALUE HEX            REGISTRY::Write of binary data
//   read SEL ROOT NAME VALUE                    prints the value in hex, or NULL
//   autostart VALUE COMMAND                     SetAutostart; COMMAND "-" stands for NULL
// SEL is 0 (local machine) or 1 (current user); NAME "-" stands for NULL.
// Exit code 0 on success, 1 when the operation failed, 2 on bad arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "corvid/base/arvex.h"
#include "corvid/os/osys.h"
#include "corvid/os/registry.h"

namespace {

const char *Arg(const char *s) { return strcmp(s, "-") == 0 ? nullptr : s; }

std::string FromHex(const char *hex)
{
    std::string bytes;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) {
        char pair[3] = {hex[i], hex[i + 1], 0};
        bytes += (char)strtol(pair, nullptr, 16);
    }
    return bytes;
}

}  // namespace

int main(int argc, char **argv)
{
    // Reports go to the log and assert.log only, never to a box that waits for a user.
    SetQuietAssertions(1);
    if (argc < 2)
        return 2;
    std::string cmd = argv[1];
    if (cmd == "winversion")
        return OSYS::WinVersion();
    if (cmd == "autostart" && argc == 4)
        return SetAutostart(argv[2], Arg(argv[3])) ? 0 : 1;
    if (argc < 6)
        return 2;
    REGISTRY reg(Arg(argv[4]), argv[3], (uintptr_t)atoi(argv[2]));
    const char *value = Arg(argv[5]);
    if (cmd == "write" && argc == 7)
        return reg.Write(value, argv[6]) ? 0 : 1;
    if (cmd == "writebin" && argc == 7) {
        std::string bytes = FromHex(argv[6]);
        return reg.Write(value, bytes.data(), (int)bytes.size()) ? 0 : 1;
    }
    if (cmd == "read" && argc == 6) {
        STRING s = reg.Read(value);
        if (s.IsNull()) {
            printf("NULL\n");
            return 1;
        }
        for (int i = 0; i < s.StrLen; i++)
            printf("%02x", (unsigned char)s.Buffer[i]);
        printf("\n");
        return 0;
    }
    return 2;
}
