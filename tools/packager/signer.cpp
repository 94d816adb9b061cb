#include "signer.h"

bool SignFile(const SIGNING &s, const std::string &in, const std::string &out, std::string &error)
{
    std::vector<std::string> args = {"osslsigncode", "sign", "-pkcs12", s.Certificate, "-readpass", s.PasswordFile,
                                     "-h", "sha256"};
    if (!s.Timestamp.empty()) {
        args.push_back("-ts");
        args.push_back(s.Timestamp);
    }
    args.insert(args.end(), {"-in", in, "-out", out});
    int rc = RunProgram(args, error);
    if (rc < 0)
        return false;
    if (rc != 0) {
        error = "osslsigncode could not sign " + in + " (exit code " + std::to_string(rc) + ")";
        return false;
    }
    return true;
}
