// TLSSESSION: TLS on a connection through Windows' own SChannel, with the server's
// certificate chain and name checked by the caller's rules (Wine's SChannel checks
// neither). A connection with a session encrypts what it sends and decrypts what its
// reader thread receives.
#pragma once
#include <string>
#include "corvid/base/lock.h"
#include "corvid/base/strings.h"

class BASEIO;

class TLSSESSION {
public:
    TLSSESSION();
    ~TLSSESSION();
    TLSSESSION(const TLSSESSION &) = delete;
    TLSSESSION &operator=(const TLSSESSION &) = delete;

    // Handshake over the connection's raw bytes, then the certificate check against
    // hostname. FALSE with *error set when either fails.
    BOOL Handshake(BASEIO *io, const char *hostname, int timeout, STRING *error);
    // Encrypted records of data for the socket.
    BOOL Seal(const void *data, int length, std::string *out);
    // Adds received bytes; the plain text of every complete record goes to *plain.
    // FALSE when the peer closed the session or a record is damaged.
    BOOL Open(const void *data, int length, std::string *plain);

private:
    struct STATE;
    STATE *State;
    BOOL CheckCertificate(const char *hostname, STRING *error);
};
