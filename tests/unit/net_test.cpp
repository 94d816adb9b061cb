// The portable parts of the network layer: the ring buffer between a reader thread and
// its caller, the connection's text helpers, and the mail message as it is built and sent.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "corvid/net/email.h"
#include "corvid/net/ringbuffers.h"
#include "corvid/net/tcpio.h"

static std::string ReadAll(RINGBUFFER &rb, int chunk, const char *stop = nullptr)
{
    std::string out;
    std::vector<char> buf(static_cast<size_t>(chunk));
    for (;;) {
        int n = chunk;
        if (!rb.Read(buf.data(), &n, 0, stop))
            return out;
        out.append(buf.data(), static_cast<size_t>(n));
    }
}

TEST(RingBuffer, WrapsAroundTheEndOfItsBlock)
{
    RINGBUFFER rb(16);
    std::string stream;
    // Writes and reads of odd sizes move the position across the end many times, and the
    // buffer is never emptied, so the counts do not go back to 0 between them.
    for (int round = 0; round < 20; round++) {
        std::string piece;
        for (int i = 0; i < 7; i++)
            piece += static_cast<char>('a' + (round * 7 + i) % 26);
        ASSERT_TRUE(rb.Write(piece.data(), static_cast<int>(piece.size())));
        stream += piece;
        char out[16];
        int n = 5;
        ASSERT_TRUE(rb.Read(out, &n, 0, nullptr));
        ASSERT_EQ(5, n);
        EXPECT_EQ(stream.substr(0, 5), std::string(out, 5));
        stream.erase(0, 5);
        ASSERT_EQ(static_cast<int>(stream.size()), rb.Available());
        if (rb.Available() > 9) {
            EXPECT_EQ(stream, ReadAll(rb, 3));
            stream.clear();
        }
    }
    EXPECT_EQ(stream, ReadAll(rb, 4));
    EXPECT_EQ(0, rb.Available());
}

TEST(RingBuffer, EmptyReadWaitsUpToItsTimeOutOnly)
{
    RINGBUFFER rb(64);
    char out[8];
    int n = 8;
    EXPECT_FALSE(rb.Read(out, &n, 0, nullptr));
    EXPECT_EQ(0, n);
    n = 8;
    EXPECT_FALSE(rb.Read(out, &n, 30, nullptr));
    EXPECT_EQ(0, n);
    std::thread late([&rb] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        rb.Write("xy", 2);
    });
    n = 8;
    EXPECT_TRUE(rb.Read(out, &n, 10000, nullptr));
    EXPECT_EQ("xy", std::string(out, static_cast<size_t>(n)));
    late.join();
}

TEST(RingBuffer, StopCharactersEndARead)
{
    RINGBUFFER rb(32);
    const char text[] = "250-one\r\n250 two\r\nrest";
    ASSERT_TRUE(rb.Write(text, static_cast<int>(strlen(text))));
    EXPECT_EQ("250-one\r\n", ReadAll(rb, 20, "\n").substr(0, 9));
    RINGBUFFER again(8);
    again.Write("ab;cd", 5);
    char out[8];
    int n = 8;
    ASSERT_TRUE(again.Read(out, &n, 0, ";,"));
    EXPECT_EQ("ab;", std::string(out, static_cast<size_t>(n)));
    n = 8;
    ASSERT_TRUE(again.Read(out, &n, 0, ";"));
    EXPECT_EQ("cd", std::string(out, static_cast<size_t>(n)));
}

TEST(RingBuffer, FullBufferMakesTheWriterWaitAndLosesNothing)
{
    RINGBUFFER rb(65536);
    std::vector<char> first(60000), second(8192);
    for (size_t i = 0; i < first.size(); i++)
        first[i] = static_cast<char>(i % 251);
    for (size_t i = 0; i < second.size(); i++)
        second[i] = static_cast<char>(i % 13 + 100);
    ASSERT_TRUE(rb.Write(first.data(), 60000));
    std::atomic<bool> done{false};
    std::thread writer([&] {
        rb.Write(second.data(), 8192);
        done = true;
    });
    std::vector<char> got(60000 + 8192);
    int n = 2000;
    ASSERT_TRUE(rb.Read(got.data(), &n, 0, nullptr));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done) << "2000 bytes taken do not make room for 8192";
    int m = 656;
    ASSERT_TRUE(rb.Read(got.data() + 2000, &m, 0, nullptr));
    writer.join();
    EXPECT_TRUE(done);
    int filled = 2656;
    for (;;) {
        int k = 10000;
        if (!rb.Read(got.data() + filled, &k, 0, nullptr))
            break;
        filled += k;
    }
    ASSERT_EQ(60000 + 8192, filled);
    EXPECT_EQ(0, memcmp(got.data(), first.data(), 60000));
    EXPECT_EQ(0, memcmp(got.data() + 60000, second.data(), 8192));
}

TEST(TcpText, SplitsDestinations)
{
    static const struct {
        const char *text, *host, *service;
    } cases[] = {
        {"mailhost:smtp", "mailhost", "smtp"},
        {"10.1.2.3 25", "10.1.2.3", "25"},
        {"*relay", "relay", "23"},
        {"  ::relayhost 587:smtp", "relayhost", "587:smtp"},
        {"relayhost:587:smtp", "relayhost", "587:smtp"},
        {"relayhost:", "relayhost", "23"},
    };
    for (const auto &c : cases) {
        STRING host, service;
        TCP::SplitDestination(c.text, &host, &service);
        EXPECT_STREQ(c.host, host.Buffer) << c.text;
        EXPECT_STREQ(c.service, service.Buffer) << c.text;
    }
}

TEST(TcpText, ErrorTableAndMaskedCommands)
{
    EXPECT_STREQ("Remote disconnected", TCP::ErrorText(4099));
    EXPECT_EQ(500, TCP::ErrorClass(4099));
    EXPECT_EQ(400, TCP::ErrorClass(4096));
    EXPECT_EQ(200, TCP::ErrorClass(0));
    EXPECT_EQ(599, TCP::ErrorClass(4200));
    EXPECT_EQ(nullptr, TCP::ErrorText(4200));
    EXPECT_STREQ("PASS ******", TCP::MaskCommand("PASS abc").Buffer);
    EXPECT_STREQ("a1 IMAP LOGIN ******", TCP::MaskCommand("a1 IMAP LOGIN tim secret").Buffer);
    EXPECT_STREQ("MAIL FROM:<a@b>", TCP::MaskCommand("MAIL FROM:<a@b>").Buffer);
    EXPECT_STREQ("AUTH LOGIN", TCP::MaskCommand("AUTH LOGIN").Buffer);
}

TEST(TcpText, HexDumpsAndTidiedLines)
{
    std::string bytes;
    for (int i = 0; i < 18; i++)
        bytes += static_cast<char>(i);
    EXPECT_STREQ("TCPIPIO::SEND : \n    00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f \n    10 11 \n",
                 TCP::HexDump("SEND", bytes.data(), 18, FALSE).Buffer);
    EXPECT_STREQ("TCPIPIO::SEND : \n    ****** (18 bytes)\n", TCP::HexDump("SEND", bytes.data(), 18, TRUE).Buffer);
    EXPECT_STREQ("    10 11 \n", TCP::HexDump(nullptr, bytes.data() + 16, 2, FALSE).Buffer);
    char line[] = "250 ok\r\n";
    TCP::TidyLine(line);
    EXPECT_STREQ("250 ok", line);
    char inner[] = "a\rb";
    TCP::TidyLine(inner);
    EXPECT_STREQ("ab", inner);
}

TEST(MailMessage, WithoutAttachmentsHasTheHeadersAndTheBodyAsDeclaredText)
{
    EMAIL mail("  ", " ann@example.org ", "Order", "first  \nsecond\t\r\n.\n\n.x\r\nin\rner", " relay 587 ");
    EXPECT_STREQ("anonymous", mail.Sender.Buffer);
    EXPECT_STREQ("ann@example.org", mail.Receiver.Buffer);
    EXPECT_STREQ("relay 587", mail.SmtpHost.Buffer);
    mail.Charset = "windows-1250";
    STRING msg = mail.BuildMessage();
    std::string m(msg.Buffer);
    size_t date = m.find("Date: ");
    ASSERT_NE(std::string::npos, date);
    size_t eol = m.find("\r\n", date);
    std::string rest = m.substr(eol + 2);
    EXPECT_EQ("From: anonymous\r\nTo: ann@example.org\r\n", m.substr(0, date));
    EXPECT_EQ("Subject: Order\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=windows-1250\r\n"
              "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
              "first\r\nsecond\r\n=2E\r\n\r\n=2Ex\r\nin ner\r\n\r\n",
              rest);
}

TEST(MailMessage, QuotedPrintableLines)
{
    struct {
        const char *In, *Out;
    } cases[] = {
        {"", ""},
        {"plain text\r\n", "plain text\r\n"},
        {"a=b\r\n", "a=3Db\r\n"},
        {"Gr\xF6\xDF" "e \xF5\r\n", "Gr=F6=DFe =F5\r\n"},
        {"trailing \r\ntab\t\r\n", "trailing=20\r\ntab=09\r\n"},
        {". \r\n", "=2E=20\r\n"},
        {".\r\n..\r\na.\r\n", "=2E\r\n=2E.\r\na.\r\n"},
        {"\r\n\r\n", "\r\n\r\n"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(c.Out, MAIL::QuotedPrintable(STRING(c.In)).Buffer) << c.In;
}

// The soft line ends undone, as a reader does.
std::string UndoSoftBreaks(const std::string &qp)
{
    std::string out;
    for (size_t i = 0; i < qp.size(); i++) {
        if (qp.compare(i, 3, "=\r\n") == 0) {
            i += 2;
            continue;
        }
        out += qp[i];
    }
    return out;
}

TEST(MailMessage, LongParagraphsAreFoldedWithSoftLineEnds)
{
    for (size_t length : {75u, 76u, 77u, 151u, 3000u}) {
        for (const char *unit : {"x", "\xE9", "ab "}) {
            std::string line;
            while (line.size() < length)
                line += unit;
            STRING qp = MAIL::QuotedPrintable(STRING((line + "\r\n").c_str()));
            std::string q(qp.Buffer, static_cast<size_t>(qp.StrLen));
            size_t start = 0;
            for (size_t end; (end = q.find("\r\n", start)) != std::string::npos; start = end + 2)
                EXPECT_LE(end - start, 76u) << length << unit;
            std::string expected = line;
            size_t pos = 0;
            while ((pos = expected.find("\xE9", pos)) != std::string::npos)
                expected.replace(pos, 1, "=E9");
            if (!expected.empty() && expected.back() == ' ')
                expected.replace(expected.size() - 1, 1, "=20");
            EXPECT_EQ(expected + "\r\n", UndoSoftBreaks(q)) << length << unit;
        }
    }
}

TEST(MailMessage, HeadersWithAccentsAreEncodedWords)
{
    EXPECT_STREQ("Order 42", MAIL::HeaderText(STRING("Order 42"), "windows-1252").Buffer);
    EXPECT_STREQ("=?windows-1250?Q?R=E9szletek_=F5?=", MAIL::HeaderText(STRING("R\xE9szletek \xF5"), "windows-1250").Buffer);
    std::string longer(100, '\xE9');
    std::string h(MAIL::HeaderText(STRING(longer.c_str()), "windows-1252").Buffer);
    size_t start = 0;
    for (size_t end; (end = h.find("\r\n ", start)) != std::string::npos; start = end + 3)
        EXPECT_LE(end - start, 75u);
    EXPECT_LE(h.size() - start, 75u);
    EMAIL mail("J\xFCrgen <j@example.org>", "a@example.org", "Gr\xFC\xDF" "e", "x", "relay");
    mail.Charset = "windows-1252";
    std::string m(mail.BuildMessage().Buffer);
    EXPECT_EQ(0u, m.find("From: =?windows-1252?Q?J=FCrgen?= <j@example.org>\r\n"));
    EXPECT_NE(std::string::npos, m.find("Subject: =?windows-1252?Q?Gr=FC=DFe?=\r\n"));
}

TEST(MailMessage, CharsetNames)
{
    EXPECT_STREQ("windows-1252", MAIL::CharsetName(1252).Buffer);
    EXPECT_STREQ("windows-1250", MAIL::CharsetName(1250).Buffer);
    EXPECT_STREQ("shift_jis", MAIL::CharsetName(932).Buffer);
    EXPECT_STREQ("utf-8", MAIL::CharsetName(65001).Buffer);
}

TEST(MailMessage, DateHeaderIsRfc5322)
{
    EXPECT_STREQ("Wed, 05 Mar 2003 14:32:09 +0000", MAIL::DateHeader(1046874729).Buffer);
    EXPECT_STREQ("Thu, 01 Jan 1970 00:00:00 +0000", MAIL::DateHeader(0).Buffer);
}

TEST(MailMessage, AttachmentsMakeAMultipartMessage)
{
    EMAIL mail("me@example.org", "you@example.org", "S", "body", "relay");
    STRING data;
    data.Make(3, "\0\xff\x10");
    mail.AddAttachment(nullptr, "a.bin", data);
    mail.AddAttachment("text/plain", "b.txt", STRING("hello"));
    std::string m(mail.BuildMessage().Buffer);
    const std::string b = EMAIL_BOUNDARY;
    EXPECT_NE(std::string::npos, m.find("MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"" + b +
                                        "\"\r\n\r\n--" + b + "\r\nContent-Type: text/plain; charset=" +
                                        mail.Charset.Buffer + "\r\nContent-Transfer-Encoding: quoted-printable\r\n"
                                        "\r\nbody\r\n\r\n--" + b + "\r\n"));
    EXPECT_NE(std::string::npos,
              m.find("Content-Type: application/octet-stream; name=\"a.bin\"\r\nContent-Transfer-Encoding: "
                     "base64\r\nContent-Disposition: attachment; filename=\"a.bin\"\r\n\r\nAP8Q\r\n\r\n--" + b));
    EXPECT_NE(std::string::npos, m.find("Content-Type: text/plain; name=\"b.txt\""));
    EXPECT_EQ(m.size() - b.size() - 8, m.rfind("--" + b + "--\r\n\r\n"));
}

TEST(MailMessage, BoundaryAvoidsTheAttachmentsText)
{
    EMAIL mail("a", "b", "c", "d", "e");
    EXPECT_STREQ(EMAIL_BOUNDARY, mail.MakeBoundary().Buffer);
    mail.AddAttachment(nullptr, "x" EMAIL_BOUNDARY ".txt", STRING("1"));
    EXPECT_STREQ(EMAIL_BOUNDARY "$", mail.MakeBoundary().Buffer);
    mail.AddAttachment(nullptr, EMAIL_BOUNDARY "$", STRING("1"));
    EXPECT_STREQ(EMAIL_BOUNDARY "$$", mail.MakeBoundary().Buffer);
}

TEST(MailMessage, TransmissionDoublesLeadingDots)
{
    STRING msg("a  \r\n.\r\n..b\r\n\r\n.\n\rc \r\n");
    EXPECT_STREQ("a\r\n..\r\n...b\r\n\r\n..\r\nc\r\n\r\n", MAIL::StuffMessage(msg).Buffer);
    std::string big(100000, 'x');
    EXPECT_EQ(big + "\r\n", MAIL::StuffMessage(STRING(big.c_str())).Buffer);
}

TEST(MailAuth, CramMd5AsInRfc2195)
{
    EXPECT_STREQ("b913a602c7eda7a495b4e6e7334d3890",
                 MAIL::HmacMd5Hex("tanstaaftanstaaf", 16, "<1896.697170952@postoffice.reston.mci.net>", 42).Buffer);
    EXPECT_STREQ("dGltIGI5MTNhNjAyYzdlZGE3YTQ5NWI0ZTZlNzMzNGQzODkw",
                 MAIL::CramMd5Response("334 PDE4OTYuNjk3MTcwOTUyQHBvc3RvZmZpY2UucmVzdG9uLm1jaS5uZXQ+", "tim",
                                       "tanstaaftanstaaf")
                     .Buffer);
    EXPECT_EQ(334, MAIL::ReplyCode("334 x"));
    EXPECT_EQ(0, MAIL::ReplyCode(""));
    EXPECT_EQ(250, MAIL::ReplyCode("250-PIPELINING"));
}
