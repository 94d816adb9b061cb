// TCPIPIO: a BASEIO over Windows Sockets (outgoing calls, a reduced listening side,
// status by keyword), and the line functions TCP::WriteCmd and TCP::ReadLine. The text
// helpers above the class are portable.
#pragma once
#include "corvid/base/strings.h"

#define TCPERR_NORESPONSE 4096
#define TCPERR_NOSOCKET 4097
#define TCPERR_HOSTNOTFOUND 4098
#define TCPERR_DISCONNECTED 4099
#define TCPERR_RECV 4100
#define TCPERR_IOCTL 4101
#define TCPERR_LISTEN 4102
#define TCPERR_ACCEPT 4103
#define TCPERR_BIND 4104

namespace TCP {
// The text of an error code, or NULL when the code is not listed.
const char *ErrorText(int code);
// Its class (200, 400, 500), or 599 when it is not listed.
int ErrorClass(int code);
// The command as the log shows it: after "PASS " (or "LOGIN " in an IMAP command)
// everything is "******".
STRING MaskCommand(const char *command);
// "TCPIPIO::TAG : " and the bytes as "%02x " groups, 16 a line, each line indented by four
// blanks; a secret shows as "******" with its length only. No tag: the byte lines alone.
STRING HexDump(const char *tag, const void *data, int length, BOOL secret);
// Splits "host service", "host:service" (leading blanks, "*" and ":" skipped); the service
// is "23" when none is given.
void SplitDestination(const char *text, STRING *host, STRING *service);
// A reply as read with its stop byte: the final LF dropped, every CR removed (in place).
void TidyLine(char *buffer);
}  // namespace TCP

#ifdef _WIN32
#include <string>
#include "corvid/net/ios_win.h"

class TLSSESSION;

#define TCPIPIO_READAHEAD 8192
#define TCPIPIO_HOSTSLOTS 128

class TCPIPIO : public BASEIO {
public:
    BOOL SocketsReady;
    uintptr_t Socket;
    char PeerName[256];
    char OwnHostName[256];
    uintptr_t InSocket;
    uintptr_t CallInSocket;
    EVENTSEM ConnectEvent, ReadEvent, WriteEvent;
    BOOL LookupOnAccept;
    int ConnectTimeout;
    unsigned char ReadAhead[TCPIPIO_READAHEAD];
    int ReadAheadLength;
    int ReadAheadPos;
    int LastActivity;
    // Set once StartTls has succeeded: what is sent is encrypted, what is received
    // decrypted (TlsPlain holds plain text not yet handed out).
    TLSSESSION *Tls;
    std::string TlsPlain;

    TCPIPIO(const char *ourid, const char *calltype, const char *keeponline);
    ~TCPIPIO() override;

    BOOL DevRead(void *buffer, int *length) override;
    BOOL DevWrite(const void *data, int length) override;
    int DevGetNumAvail() override;
    BOOL IsAvailable() override;
    BOOL MakeCall(const char *destination) override;
    BOOL AcceptCall() override;
    BOOL DropCall() override;
    STRING GetInfo(const char *keyword) override;
    // TLS over the open call, the server's certificate checked against hostname; FALSE
    // with *error set when the handshake or the check fails (the call is then dropped).
    BOOL StartTls(const char *hostname, int timeout, STRING *error);

    // The host entry lies in a rotating table of 128 slots; NULL when the name is unknown.
    static struct hostent *Resolv(const char *text, STRING *service, STRING *host, unsigned long *address,
                                  BOOL noreverse);

private:
    CRITSECT CallLock;
    BOOL IsOnline() const { return Socket != static_cast<uintptr_t>(-1); }
    int HandOut(unsigned char *dst, int want);
};

namespace TCP {
// Sends the command and CR LF; with a reply buffer and a time-out, reads the reply line.
// A secret command shows in the log as "******" only.
BOOL WriteCmd(BASEIO *connection, const char *command, char *reply, int size, int timeout, BOOL secret = FALSE);
// A line longer than size - 1 bytes is cut there (*cut set, when given); its rest is read
// as the next line.
BOOL ReadLine(BASEIO *connection, char *buffer, int size, int timeout, BOOL *cut = nullptr);
}  // namespace TCP
#endif  // _WIN32
