#include <winsock2.h>

#include "corvid/net/tcpio.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corvid/base/arvex.h"
#include "corvid/net/tls_win.h"

#define NOSOCK (static_cast<uintptr_t>(-1))

namespace {
struct HOSTSLOT {
    hostent Entry;
    char Name[256];
    char *Aliases[1];
    char *Addresses[2];
    unsigned char Address[4];
};
HOSTSLOT HostSlots[TCPIPIO_HOSTSLOTS];
int HostSlot;
CRITSECT HostLock;

void LogDump(const char *tag, const void *data, int length, BOOL secret)
{
    // The bytes are formatted only when the log takes them.
    if (LogPrintfLevel(519, "TCPIPIO::%s : \n", tag))
        LogPrintfLevel(519, "%s", TCP::HexDump(nullptr, data, length, secret).Buffer);
}
}  // namespace

TCPIPIO::TCPIPIO(const char *ourid, const char *calltype, const char *keeponline)
    : BASEIO(ourid, calltype, keeponline, TRUE), SocketsReady(FALSE), Socket(NOSOCK), InSocket(NOSOCK),
      CallInSocket(NOSOCK), ConnectEvent(FALSE), ReadEvent(FALSE), WriteEvent(FALSE), LookupOnAccept(FALSE),
      ConnectTimeout(-1), ReadAheadLength(0), ReadAheadPos(0), LastActivity(0), Tls(nullptr)
{
    strcpy(PeerName, "<unknown>");
    OwnHostName[0] = 0;
    WSADATA data;
    if (WSAStartup(MAKEWORD(1, 1), &data) == 0) {
        SocketsReady = TRUE;
        ReadAheadLength = ReadAheadPos = 0;
        if (gethostname(OwnHostName, sizeof OwnHostName) != 0)
            OwnHostName[0] = 0;
        strcpy(PeerName, "<unknown>");
    }
    ConnectEvent.Set();
    ReadEvent.Set();
    WriteEvent.Set();
    StartEvent.Set();
}

TCPIPIO::~TCPIPIO()
{
    if (IsOnline())
        DropCall();
    if (InSocket != NOSOCK) {
        closesocket(static_cast<SOCKET>(InSocket));
        InSocket = NOSOCK;
    }
    AssertCondition(!atoi(GetInfo("ONLINE").Buffer), "!(int)this->GetInfo(\"ONLINE\")", __FILE__, __LINE__,
                    nullptr, 0);
    ConnectEvent.Wait(-1);
    ReadEvent.Wait(-1);
    WriteEvent.Wait(-1);
    KillDaemon();
    delete Tls;
    if (SocketsReady)
        WSACleanup();
}

BOOL TCPIPIO::IsAvailable()
{
    return SocketsReady;
}

hostent *TCPIPIO::Resolv(const char *text, STRING *service, STRING *host, unsigned long *address, BOOL noreverse)
{
    CRITSECTLOCK guard(&HostLock);
    HostSlot = (HostSlot + 1) % TCPIPIO_HOSTSLOTS;
    STRING name, serv;
    TCP::SplitDestination(text, &name, &serv);
    if (host)
        *host = name;
    BOOL numeric = name.Buffer && *name.Buffer;
    for (const char *p = name.Buffer; p && *p; p++)
        if (isalpha(static_cast<unsigned char>(*p)))
            numeric = FALSE;
    hostent *found = nullptr;
    unsigned long addr = INADDR_NONE;
    if (numeric) {
        addr = inet_addr(name.Buffer);
        if (address)
            *address = addr;
        if (!noreverse && addr != INADDR_NONE)
            found = gethostbyaddr(reinterpret_cast<const char *>(&addr), 4, AF_INET);
    } else if (name.Buffer && *name.Buffer) {
        found = gethostbyname(name.Buffer);
        if (!found)
            return nullptr;
        if (address && found->h_addr_list[0])
            memcpy(address, found->h_addr_list[0], 4);
        if (found->h_addr_list[0])
            memcpy(&addr, found->h_addr_list[0], 4);
    } else {
        return nullptr;
    }
    if (numeric && addr == INADDR_NONE)
        return nullptr;
    HOSTSLOT &slot = HostSlots[HostSlot];
    memset(&slot, 0, sizeof slot);
    snprintf(slot.Name, sizeof slot.Name, "%s", found && found->h_name ? found->h_name : "<unnamed>");
    memcpy(slot.Address, &addr, 4);
    slot.Addresses[0] = reinterpret_cast<char *>(slot.Address);
    slot.Entry.h_name = slot.Name;
    slot.Entry.h_aliases = slot.Aliases;
    slot.Entry.h_addrtype = AF_INET;
    slot.Entry.h_length = 4;
    slot.Entry.h_addr_list = slot.Addresses;
    if (service)
        *service = serv;
    return &slot.Entry;
}

BOOL TCPIPIO::MakeCall(const char *destination)
{
    LogPrintfLevel(512, "TCPIPIO::MakeCall\n");
    AssertCondition(!IsOnline(), "!(int)this->GetInfo(\"ONLINE\")", __FILE__, __LINE__, nullptr, 0);
    if (IsOnline())
        return FALSE;
    ConnectEvent.Reset();
    STRING service, host;
    unsigned long addr = 0;
    hostent *entry = Resolv(destination, &service, &host, &addr, FALSE);
    int wsaerr = 0;
    // The reader thread may see a quick peer hang up before this returns: the call
    // was made all the same, and its data can still be read.
    BOOL made = FALSE;
    if (!entry) {
        LastError = TCPERR_HOSTNOTFOUND;
    } else {
        int port = 0;
        if (service.Buffer && isdigit(static_cast<unsigned char>(service.Buffer[0]))) {
            port = atoi(service.Buffer);
        } else if (service.Buffer) {
            servent *se = getservbyname(service.Buffer, "tcp");
            port = se ? ntohs(se->s_port) : 0;
        }
        SOCKET s = port > 0 && port < 65536 ? socket(AF_INET, SOCK_STREAM, 0) : INVALID_SOCKET;
        if (s == INVALID_SOCKET) {
            LastError = TCPERR_NOSOCKET;
        } else {
            sockaddr_in sa;
            memset(&sa, 0, sizeof sa);
            sa.sin_family = AF_INET;
            sa.sin_port = htons(static_cast<u_short>(port));
            memcpy(&sa.sin_addr, entry->h_addr_list[0], 4);
            u_long on = 1;
            ioctlsocket(s, FIONBIO, &on);
            connect(s, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
            int limit = ConnectTimeout == -1 ? 60000 : ConnectTimeout;
            BOOL writable = FALSE;
            for (int waited = 0;;) {
                fd_set wfds, efds;
                FD_ZERO(&wfds);
                FD_ZERO(&efds);
                FD_SET(s, &wfds);
                FD_SET(s, &efds);
                timeval tv = {1, 0};
                int rc = select(0, nullptr, &wfds, &efds, &tv);
                waited += 1000;
                if (rc == SOCKET_ERROR) {
                    AssertFailFormat("rc!=SOCKET_ERROR", __FILE__, __LINE__, 1, "WSAGetLastError=%d",
                                     WSAGetLastError());
                    break;
                }
                if (rc > 0) {
                    writable = FD_ISSET(s, &wfds) ? TRUE : FALSE;
                    break;
                }
                if (waited >= limit) {
                    LogPrintfLevel(512, "TCPIPIO::MakeCall timed out\n");
                    break;
                }
            }
            on = 0;
            ioctlsocket(s, FIONBIO, &on);
            if (writable) {
                CRITSECTLOCK guard(&CallLock);
                ReadAheadLength = ReadAheadPos = 0;
                in_addr ia;
                memcpy(&ia, entry->h_addr_list[0], 4);
                snprintf(PeerName, sizeof PeerName, "%s (%s)", host.Buffer, inet_ntoa(ia));
                Socket = static_cast<uintptr_t>(s);
                LastError = 0;
                LastActivity = OSYS::Time();
                made = TRUE;
                WakeEvent.Set();
            } else {
                wsaerr = WSAGetLastError();
                closesocket(s);
                LastError = TCPERR_NORESPONSE;
            }
        }
    }
    LogPrintfLevel(512, "TCPIPIO::~MakeCall last error = %d WSABASEERR+%d\n", LastError,
                   wsaerr ? wsaerr - WSABASEERR : 0);
    ConnectEvent.Set();
    return made;
}

int TCPIPIO::HandOut(unsigned char *dst, int want)
{
    if (Tls) {
        int n = static_cast<int>(TlsPlain.size()) < want ? static_cast<int>(TlsPlain.size()) : want;
        if (n > 0) {
            memcpy(dst, TlsPlain.data(), static_cast<size_t>(n));
            TlsPlain.erase(0, static_cast<size_t>(n));
        }
        return n;
    }
    int n = ReadAheadLength - ReadAheadPos;
    if (n > want)
        n = want;
    if (n > 0) {
        memcpy(dst, ReadAhead + ReadAheadPos, static_cast<size_t>(n));
        ReadAheadPos += n;
        if (ReadAheadPos == ReadAheadLength)
            ReadAheadPos = ReadAheadLength = 0;
    }
    return n > 0 ? n : 0;
}

BOOL TCPIPIO::DevRead(void *buffer, int *length)
{
    ReadEvent.Reset();
    unsigned char *dst = static_cast<unsigned char *>(buffer);
    int want = *length;
    int done = 0;
    BOOL ok = TRUE;
    if (!IsOnline()) {
        done = HandOut(dst, want);
        ok = done > 0;
    } else {
        for (;;) {
            done += HandOut(dst + done, want - done);
            if (done >= want)
                break;
            int avail = DevGetNumAvail();
            if (avail == 0 && done > 0)
                break;
            int ask = avail < 1 ? 1 : (avail > TCPIPIO_READAHEAD ? TCPIPIO_READAHEAD : avail);
            uintptr_t s = Socket;
            if (s == NOSOCK)
                break;
            int rc = recv(static_cast<SOCKET>(s), reinterpret_cast<char *>(ReadAhead), ask, 0);
            if (rc > 0) {
                LogDump("RECV", ReadAhead, rc, FALSE);
                if (Tls) {
                    if (Tls->Open(ReadAhead, rc, &TlsPlain))
                        continue;
                    rc = 0;
                } else {
                    ReadAheadLength = rc;
                    ReadAheadPos = 0;
                    continue;
                }
            }
            if (rc == 0) {
                LogPrintfLevel(515, "TCPIPIO::DevRead remote disconnected\n");
                if (IsOnline()) {
                    LastError = TCPERR_DISCONNECTED;
                    DropCall();
                    LastError = TCPERR_DISCONNECTED;
                }
                break;
            }
            LogPrintfLevel(515, "TCPIPIO::DevRead recv error %d\n", WSAGetLastError());
            if (IsOnline()) {
                LastError = TCPERR_RECV;
                if (!(KeepOnline.Buffer && atoi(KeepOnline.Buffer))) {
                    DropCall();
                    LastError = TCPERR_RECV;
                }
            }
            done = 0;
            ok = FALSE;
            break;
        }
    }
    *length = done;
    if (ok)
        LastActivity = OSYS::Time();
    ReadEvent.Set();
    return ok;
}

BOOL TCPIPIO::DevWrite(const void *data, int length)
{
    WriteEvent.Reset();
    BOOL ok = FALSE;
    uintptr_t s = Socket;
    std::string sealed;
    const char *bytes = static_cast<const char *>(data);
    int count = length;
    if (s != NOSOCK && Tls) {
        if (!Tls->Seal(data, length, &sealed))
            s = NOSOCK;
        bytes = sealed.data();
        count = static_cast<int>(sealed.size());
    }
    if (s != NOSOCK) {
        int rc = send(static_cast<SOCKET>(s), bytes, count, 0);
        if (rc == SOCKET_ERROR || rc != count) {
            LogPrintfLevel(514, "TCPIPIO::DevWrite error rc=%d \n", rc == SOCKET_ERROR ? WSAGetLastError() : rc);
            DropCall();
            LastError = TCPERR_DISCONNECTED;
        } else {
            LogDump("SEND", data, length, SecretWrite);
            LastActivity = OSYS::Time();
            ok = TRUE;
        }
    }
    WriteEvent.Set();
    return ok;
}

int TCPIPIO::DevGetNumAvail()
{
    int avail = Tls ? static_cast<int>(TlsPlain.size()) : ReadAheadLength - ReadAheadPos;
    if (avail <= 0) {
        avail = 0;
        uintptr_t s = Socket;
        if (s != NOSOCK) {
            u_long n = 0;
            if (ioctlsocket(static_cast<SOCKET>(s), FIONREAD, &n) == SOCKET_ERROR)
                LastError = TCPERR_IOCTL;
            else
                avail = static_cast<int>(n);
        }
    }
    LogPrintfLevel(519, "TCPIPIO::DevGetNumAvail avail=%d \n", avail);
    return avail;
}

BOOL TCPIPIO::DropCall()
{
    CRITSECTLOCK guard(&CallLock);
    if (IsOnline()) {
        LogPrintfLevel(512, "TCPIPIO::DropCall\n");
        SOCKET s = static_cast<SOCKET>(Socket);
        Socket = NOSOCK;
        shutdown(s, 2);
        closesocket(s);
        CallInSocket = NOSOCK;
        LastError = 0;
        strcpy(PeerName, "<unknown>");
    }
    return !IsOnline();
}

BOOL TCPIPIO::StartTls(const char *hostname, int timeout, STRING *error)
{
    if (!IsOnline() || Tls) {
        *error = "TLS handshake failed";
        return FALSE;
    }
    TLSSESSION *session = new TLSSESSION;
    if (!session->Handshake(this, hostname, timeout, error)) {
        delete session;
        DropCall();
        LogPrintf("TCPIPIO::StartTls %s\n", error->Buffer);
        return FALSE;
    }
    // The server says nothing until the client speaks again, so no record has reached
    // the reader thread yet: from here on it decrypts.
    Tls = session;
    LogPrintf("TCPIPIO::StartTls done\n");
    return TRUE;
}

// The listening side is reduced to its failure result: nothing in the programs listens.
BOOL TCPIPIO::AcceptCall()
{
    AssertCondition(!IsOnline(), "!(int)this->GetInfo(\"ONLINE\")", __FILE__, __LINE__, nullptr, 0);
    LastError = TCPERR_ACCEPT;
    return FALSE;
}

STRING TCPIPIO::GetInfo(const char *keyword)
{
    STRING key(keyword ? keyword : "");
    key.ToUpper();
    STRING out;
    const char *k = key.Buffer;
    if (strcmp(k, "OWNID") == 0)
        return STRING(OwnHostName);
    if (strcmp(k, "CALLERID") == 0)
        return STRING(PeerName);
    if (strcmp(k, "DEVICENAME") == 0)
        return STRING("TCPIP");
    if (strcmp(k, "ONLINE") == 0)
        return STRING(IsOnline() ? "1" : "0");
    if (strcmp(k, "BANDWIDTH") == 0)
        return STRING("128000");
    if (strcmp(k, "IDLE_TIME") == 0) {
        if (LastActivity == -1)
            out = "-1";
        else
            out.Format("%lu", static_cast<unsigned long>(OSYS::Time() - LastActivity));
        return out;
    }
    if (strcmp(k, "LASTERROR") == 0) {
        out.Format("%d", LastError);
        return out;
    }
    if (strcmp(k, "LASTERRORSTRING") == 0) {
        const char *text = TCP::ErrorText(LastError);
        if (text)
            out = text;
        else
            out.Format("%d", LastError);
        return out;
    }
    if (strcmp(k, "LASTERRORCLASS") == 0) {
        out.Format("%d", TCP::ErrorClass(LastError));
        return out;
    }
    STRING info;
    info.Format("*%s*", k);
    AssertCondition(0, "FALSE", __FILE__, __LINE__, info.Buffer, 0);
    return STRING("");
}

BOOL TCP::WriteCmd(BASEIO *connection, const char *command, char *reply, int size, int timeout, BOOL secret)
{
    STRING line(command ? command : "");
    line.Append("\r\n");
    STRING shown = secret ? STRING("******") : MaskCommand(command);
    LogPrintfLevel(512, "TCP::WriteCmd %s\n", shown.Buffer);
    connection->SecretWrite = secret || strcmp(shown.Buffer, command ? command : "") != 0;
    connection->Write(line.Buffer, line.StrLen);
    connection->SecretWrite = FALSE;
    if (reply && timeout) {
        BOOL ok = ReadLine(connection, reply, size, timeout);
        LogPrintfLevel(512, "TCP::WriteCmd returned %s\n", reply);
        return ok;
    }
    return TRUE;
}

BOOL TCP::ReadLine(BASEIO *connection, char *buffer, int size, int timeout, BOOL *cut)
{
    if (cut)
        *cut = FALSE;
    if (!buffer || size <= 0)
        return FALSE;
    buffer[0] = 0;
    int n = size - 1;
    if (!connection->Read(buffer, &n, timeout, "\n")) {
        buffer[0] = 0;
        return FALSE;
    }
    buffer[n] = 0;
    if (cut)
        *cut = n > 0 && buffer[n - 1] != '\n' && n == size - 1;
    TidyLine(buffer);
    return TRUE;
}
