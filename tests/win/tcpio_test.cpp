// TCPIPIO over real loopback sockets: a small server thread of the test plays the peer.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "corvid/base/arvex.h"
#include "corvid/net/tcpio.h"

namespace {
// Listens on 127.0.0.1 on a free port; Serve runs the peer's part on the accepted socket.
class PEER {
public:
    SOCKET Listener = INVALID_SOCKET;
    int Port = 0;
    std::thread Thread;
    PEER()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(1, 1), &data);
        Listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa = {};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(Listener, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
        listen(Listener, 1);
        int len = sizeof sa;
        getsockname(Listener, reinterpret_cast<sockaddr *>(&sa), &len);
        Port = ntohs(sa.sin_port);
    }
    template <typename F>
    void Serve(F part)
    {
        Thread = std::thread([this, part] {
            SOCKET s = accept(Listener, nullptr, nullptr);
            part(s);
            closesocket(s);
        });
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(Port); }
    ~PEER()
    {
        if (Thread.joinable())
            Thread.join();
        closesocket(Listener);
        WSACleanup();
    }
};

void SendText(SOCKET s, const char *text)
{
    send(s, text, static_cast<int>(strlen(text)), 0);
}

std::string ReceiveLine(SOCKET s)
{
    std::string line;
    char c;
    while (recv(s, &c, 1, 0) == 1 && c != '\n')
        line += c;
    return line;
}

int Reports;
void CountReports(const char *, const char *, int, const char *) { Reports++; }
}  // namespace

TEST(Tcpio, CommandsAndReplyLinesOverAConnection)
{
    PEER peer;
    std::string got;
    peer.Serve([&got](SOCKET s) {
        SendText(s, "220 ready\r\n250-first\r\n250 second\r\n");
        got = ReceiveLine(s);
        SendText(s, "250 ok\r\n");
        ReceiveLine(s);
    });
    TCPIPIO io("", "", "");
    EXPECT_TRUE(io.IsAvailable());
    EXPECT_STREQ("0", io.GetInfo("online").Buffer);
    ASSERT_TRUE(io.MakeCall(peer.Address().c_str()));
    EXPECT_STREQ("1", io.GetInfo("ONLINE").Buffer);
    EXPECT_STREQ("TCPIP", io.GetInfo("DeviceName").Buffer);
    EXPECT_STREQ("128000", io.GetInfo("BANDWIDTH").Buffer);
    EXPECT_STREQ("No Error", io.GetInfo("LASTERRORSTRING").Buffer);
    EXPECT_STREQ("200", io.GetInfo("LASTERRORCLASS").Buffer);
    EXPECT_NE(nullptr, strstr(io.GetInfo("CALLERID").Buffer, "(127.0.0.1)"));
    char line[256];
    ASSERT_TRUE(TCP::ReadLine(&io, line, sizeof line, 5000));
    EXPECT_STREQ("220 ready", line);
    // The following reply's bytes stay in the ring buffer for the next calls.
    ASSERT_TRUE(TCP::ReadLine(&io, line, sizeof line, 5000));
    EXPECT_STREQ("250-first", line);
    ASSERT_TRUE(TCP::ReadLine(&io, line, sizeof line, 5000));
    EXPECT_STREQ("250 second", line);
    ASSERT_TRUE(TCP::WriteCmd(&io, "MAIL FROM:<a@b>", line, sizeof line, 5000));
    EXPECT_STREQ("250 ok", line);
    EXPECT_STREQ("MAIL FROM:<a@b>\r", got.c_str());
    // Nothing more comes: an empty line and FALSE after the time-out.
    EXPECT_FALSE(TCP::ReadLine(&io, line, sizeof line, 200));
    EXPECT_STREQ("", line);
    EXPECT_TRUE(TCP::WriteCmd(&io, "QUIT", nullptr, 0, 0));
    EXPECT_TRUE(io.DropCall());
    EXPECT_STREQ("0", io.GetInfo("ONLINE").Buffer);
}

TEST(Tcpio, LongLinesAreCutAtTheBuffer)
{
    PEER peer;
    peer.Serve([](SOCKET s) {
        SendText(s, "550 abcdefghij\r\n250 ok\r\n");
        ReceiveLine(s);
    });
    TCPIPIO io("", "", "");
    ASSERT_TRUE(io.MakeCall(peer.Address().c_str()));
    char line[8];
    BOOL cut = FALSE;
    ASSERT_TRUE(TCP::ReadLine(&io, line, sizeof line, 5000, &cut));
    EXPECT_STREQ("550 abc", line);
    EXPECT_TRUE(cut);
    ASSERT_TRUE(TCP::ReadLine(&io, line, sizeof line, 5000, &cut));
    EXPECT_STREQ("defghij", line);
    ASSERT_TRUE(TCP::ReadLine(&io, line, sizeof line, 5000, &cut));
    EXPECT_STREQ("", line);
    EXPECT_FALSE(cut);
    ASSERT_TRUE(TCP::ReadLine(&io, line, sizeof line, 5000, &cut));
    EXPECT_STREQ("250 ok", line);
    TCP::WriteCmd(&io, "QUIT", nullptr, 0, 0);
}

TEST(Tcpio, DisconnectAndFailedCallsReportTheirErrors)
{
    {
        PEER peer;
        peer.Serve([](SOCKET s) { SendText(s, "bye\r\n"); });
        TCPIPIO io("", "", "");
        ASSERT_TRUE(io.MakeCall(peer.Address().c_str()));
        char line[64];
        ASSERT_TRUE(TCP::ReadLine(&io, line, sizeof line, 5000));
        for (int i = 0; i < 100 && strcmp(io.GetInfo("ONLINE").Buffer, "0") != 0; i++)
            Sleep(50);
        EXPECT_STREQ("0", io.GetInfo("ONLINE").Buffer);
        EXPECT_STREQ("4099", io.GetInfo("LastError").Buffer);
        EXPECT_STREQ("Remote disconnected", io.GetInfo("lasterrorstring").Buffer);
        EXPECT_STREQ("500", io.GetInfo("lasterrorclass").Buffer);
        EXPECT_FALSE(io.Write("x", 1));
    }
    static const struct {
        const char *destination, *error;
    } cases[] = {
        {"127.0.0.1:no-such-service", "No TCP/IP socket or service"},
        {"no-such-host.invalid:smtp", "Host not found"},
        {"127.0.0.1 0", "No TCP/IP socket or service"},
    };
    for (const auto &c : cases) {
        TCPIPIO io("", "", "");
        EXPECT_FALSE(io.MakeCall(c.destination)) << c.destination;
        EXPECT_STREQ(c.error, io.GetInfo("LASTERRORSTRING").Buffer) << c.destination;
    }
    // A port where nobody listens refuses at once: no answer to the call.
    TCPIPIO io("", "", "");
    SOCKET probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
    int len = sizeof sa;
    getsockname(probe, reinterpret_cast<sockaddr *>(&sa), &len);
    int port = ntohs(sa.sin_port);
    closesocket(probe);
    io.ConnectTimeout = 3000;
    EXPECT_FALSE(io.MakeCall(("127.0.0.1 " + std::to_string(port)).c_str()));
    EXPECT_STREQ("No response", io.GetInfo("LASTERRORSTRING").Buffer);
    EXPECT_STREQ("400", io.GetInfo("LASTERRORCLASS").Buffer);
    io.LastError = 4711;
    EXPECT_STREQ("4711", io.GetInfo("LASTERRORSTRING").Buffer);
    EXPECT_STREQ("599", io.GetInfo("LASTERRORCLASS").Buffer);
}

TEST(Tcpio, ResolvSplitsHostAndService)
{
    TCPIPIO sockets("", "", "");
    STRING service, host;
    unsigned long address = 0;
    hostent *entry = TCPIPIO::Resolv("10.1.2.3 25", &service, &host, &address, TRUE);
    ASSERT_NE(nullptr, entry);
    EXPECT_STREQ("<unnamed>", entry->h_name);
    EXPECT_EQ(AF_INET, entry->h_addrtype);
    EXPECT_EQ(inet_addr("10.1.2.3"), address);
    EXPECT_STREQ("10.1.2.3", host.Buffer);
    EXPECT_STREQ("25", service.Buffer);
    ASSERT_NE(nullptr, TCPIPIO::Resolv("localhost:smtp", &service, &host, &address, FALSE));
    EXPECT_STREQ("smtp", service.Buffer);
    EXPECT_EQ(inet_addr("127.0.0.1"), address);
    EXPECT_EQ(nullptr, TCPIPIO::Resolv("no-such-host.invalid", &service, nullptr, nullptr, FALSE));
}

TEST(Tcpio, UnknownKeywordsAndTheListeningSide)
{
    Reports = 0;
    SetAssertHook(CountReports);
    TCPIPIO io("2525", "", "");
    EXPECT_STREQ("", io.GetInfo("COLOUR").Buffer);
    EXPECT_EQ(1, Reports);
    EXPECT_FALSE(io.AcceptCall());
    EXPECT_STREQ("Accept failed", io.GetInfo("LASTERRORSTRING").Buffer);
    SetAssertHook(nullptr);
}

// A peer that floods the connection fills the ring buffer while nobody reads; the reader
// thread then waits to write. Ending the connection must not wait for a reader that never
// comes.
TEST(Tcpio, EndsWhileTheRingBufferIsFull)
{
    PEER peer;
    peer.Serve([](SOCKET s) {
        static char chunk[4096];
        memset(chunk, 'x', sizeof chunk);
        for (int i = 0; i < 64 && send(s, chunk, sizeof chunk, 0) == static_cast<int>(sizeof chunk); i++) {
        }
        char c;
        while (recv(s, &c, 1, 0) > 0) {
        }
    });
    TCPIPIO *io = new TCPIPIO("", "", "");
    ASSERT_TRUE(io->MakeCall(peer.Address().c_str()));
    for (int i = 0; i < 400 && io->Ring.Available() < BASEIO_RINGSIZE - BASEIO_MAXREAD; i++)
        Sleep(50);
    ASSERT_GE(io->Ring.Available(), BASEIO_RINGSIZE - BASEIO_MAXREAD);
    HANDLE ended = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread closer([io, ended] {
        delete io;
        SetEvent(ended);
    });
    // A destructor stuck behind the full buffer would never return: end the test run.
    if (WaitForSingleObject(ended, 30000) != WAIT_OBJECT_0) {
        fprintf(stderr, "TCPIPIO's destructor hangs while its ring buffer is full\n");
        fflush(stderr);
        ExitProcess(1);
    }
    closer.join();
    CloseHandle(ended);
}
