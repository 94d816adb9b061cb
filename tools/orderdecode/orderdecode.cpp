// orderdecode: the distributor's side of the encrypted order mail. Reads a received
// mail (.eml) or its "order.skf" attachment and prints the order text.
#include "mailparts.h"
#include "orderkey.h"

#include "corvid/base/arvex.h"
#include "corvid/net/crypto.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

enum EXITCODE {
    EXIT_OK = 0,
    EXIT_USAGE = 1,
    EXIT_NOENVELOPE = 2,
    EXIT_DAMAGED = 3,
    EXIT_WRONGKEY = 4,
};

const char Usage[] =
    "usage: orderdecode [--key TEXT | --key-file FILE] [--raw] [-o FILE] [MAIL]\n"
    "\n"
    "Decrypts the order envelope of a mail sent by the order form and prints the\n"
    "order text. MAIL is the received message (.eml, as saved by the mail program)\n"
    "or its attachment \"order.skf\"; without it, or with \"-\", standard input.\n"
    "\n"
    "  --key TEXT       the envelope key (default: the key that setup ships with)\n"
    "  --key-file FILE  read the key from FILE (a final line break is dropped)\n"
    "  --raw            print the decrypted bytes even when they do not look like text\n"
    "  -o FILE          write the order text to FILE instead of standard output\n"
    "  --help           this text\n"
    "\n"
    "Exit codes:\n"
    "  0  the order text was printed\n"
    "  1  wrong usage, or a file could not be read or written\n"
    "  2  the mail holds no encrypted envelope\n"
    "  3  the envelope is damaged (cut short, stray characters, incomplete blocks)\n"
    "  4  the key does not fit the envelope (or is empty)\n";

bool ReadAll(const std::string &name, std::string *data)
{
    if (name == "-") {
#ifdef _WIN32
        _setmode(_fileno(stdin), _O_BINARY);
#endif
        std::ostringstream s;
        s << std::cin.rdbuf();
        *data = s.str();
        return !std::cin.bad();
    }
    std::ifstream f(name, std::ios::binary);
    if (!f)
        return false;
    data->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

// Decrypting with another key gives random bytes; one in 256 such results ends in "@"
// by chance, so control characters that no order text holds count against the key too.
bool LooksLikeText(const std::string &s)
{
    for (unsigned char c : s)
        if ((c < 0x20 && c != '\r' && c != '\n' && c != '\t' && c != '\f') || c == 0x7f)
            return false;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // A key of odd length is reported by the cipher wrapper; here the note below says it,
    // and a command-line tool must not stop for a question box.
    LogOption("/NOASSERT");
    std::string key = ORDERDECODE_DEFAULT_KEY;
    std::string input = "-", output;
    bool raw = false, haveInput = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--help" || a == "-h" || a == "/?") {
            std::cout << Usage;
            return EXIT_OK;
        } else if (a == "--key" && hasValue) {
            key = argv[++i];
        } else if (a == "--key-file" && hasValue) {
            std::string name = argv[++i];
            if (!ReadAll(name, &key)) {
                std::cerr << "orderdecode: cannot read the key file " << name << "\n";
                return EXIT_USAGE;
            }
            while (!key.empty() && (key.back() == '\n' || key.back() == '\r'))
                key.pop_back();
        } else if (a == "--raw") {
            raw = true;
        } else if (a == "-o" && hasValue) {
            output = argv[++i];
        } else if ((a.empty() || a[0] != '-' || a == "-") && !haveInput) {
            input = a;
            haveInput = true;
        } else {
            std::cerr << "orderdecode: unexpected argument \"" << a << "\"\n" << Usage;
            return EXIT_USAGE;
        }
    }

    std::string mail;
    if (!ReadAll(input, &mail)) {
        std::cerr << "orderdecode: cannot read " << input << "\n";
        return EXIT_USAGE;
    }
    if (key.size() % CRYPT_BLOCK != 0)
        std::cerr << "orderdecode: note: the key has " << key.size()
                  << " bytes, not a multiple of 8; setup uses such a key as it is\n";

    OPENRESULT r = OpenMail(mail, key);
    if (r.Result == ENVELOPE_OK && !raw && !LooksLikeText(r.Text))
        r.Result = ENVELOPE_WRONGKEY;
    const char *where = input == "-" ? "standard input" : input.c_str();
    switch (r.Result) {
    case ENVELOPE_OK:
        break;
    case ENVELOPE_MISSING:
        std::cerr << "orderdecode: " << where << ": " << EnvelopeResultText(ENVELOPE_MISSING) << "\n";
        return EXIT_NOENVELOPE;
    case ENVELOPE_DAMAGED:
        std::cerr << "orderdecode: " << where << " (" << r.From << "): " << EnvelopeResultText(ENVELOPE_DAMAGED)
                  << "\n";
        return EXIT_DAMAGED;
    default:
        std::cerr << "orderdecode: " << where << " (" << r.From << "): "
                  << EnvelopeResultText(static_cast<ENVELOPERESULT>(r.Result == ENVELOPE_BADKEY ? ENVELOPE_BADKEY
                                                                                               : ENVELOPE_WRONGKEY))
                  << "\n";
        return EXIT_WRONGKEY;
    }
    if (r.Disagree)
        std::cerr << "orderdecode: warning: the mail's body and attachment decrypt to different texts; printing the "
                  << r.From << "\n";

    if (output.empty()) {
#ifdef _WIN32
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        fwrite(r.Text.data(), 1, r.Text.size(), stdout);
        return fflush(stdout) == 0 ? EXIT_OK : EXIT_USAGE;
    }
    std::ofstream f(output, std::ios::binary);
    f.write(r.Text.data(), static_cast<std::streamsize>(r.Text.size()));
    f.close();
    if (!f) {
        std::cerr << "orderdecode: cannot write " << output << "\n";
        return EXIT_USAGE;
    }
    return EXIT_OK;
}
