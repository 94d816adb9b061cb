// CRYPT, HexLines and the mail envelope. The cipher vectors come from OpenSSL's
// Blowfish (BF_set_key with the key's own length, BF_cbc_encrypt, zero IV), so both
// trees, the native one and the Windows one under Wine, must give these bytes.
#include "corvid/net/crypto.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "report_capture.h"

namespace {

const char Key8[] = "Corvid08";
const char Key32[] = "AYR9KD22H62DAsDOQJ0PHVHrjXnf4Et5";
const char Key72[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!#&()*+,-.";

std::string Str(const STRING &s)
{
    return s.Buffer ? std::string(s.Buffer, static_cast<size_t>(s.StrLen)) : std::string("<NULL>");
}

std::string Padded(const std::string &body)
{
    std::string p = body;
    p.append(static_cast<size_t>(EnvelopePaddedLength(static_cast<int>(body.size())) - static_cast<int>(body.size())),
             '@');
    return p;
}

std::string EncryptHex(const char *key, int keylen, const std::string &body)
{
    std::string block = Padded(body);
    CRYPT crypt(key, keylen);
    EXPECT_TRUE(crypt.Encrypt(block.data(), &block[0], static_cast<int>(block.size())));
    return Str(HexLines(block.data(), static_cast<int>(block.size()), 1));
}

std::vector<std::string> SplitCrLf(const std::string &s)
{
    std::vector<std::string> lines;
    size_t pos = 0, crlf;
    while ((crlf = s.find("\r\n", pos)) != std::string::npos) {
        lines.push_back(s.substr(pos, crlf - pos));
        pos = crlf + 2;
    }
    EXPECT_EQ(pos, s.size()) << "text after the last CR LF";
    return lines;
}

STRING Envelope(const std::string &body, const char *key = Key32)
{
    return MakeEnvelope(body.data(), static_cast<int>(body.size()), key, -1);
}

ENVELOPERESULT Open(const std::string &text, std::string *plain, const char *key = Key32)
{
    STRING p;
    ENVELOPERESULT r = OpenEnvelope(text.data(), static_cast<int>(text.size()), key, -1, &p);
    *plain = Str(p);
    return r;
}

} // namespace

TEST(Crypt, KnownAnswersOfOpenSsl)
{
    struct CASE {
        const char *key;
        int keylen;
        const char *body;
        const char *cipher;
    } cases[] = {
        {Key8, 8, "", "3f360bacbcbf96cb"},
        {Key8, 8, "12345678", "d827c1709cb5a7d81f96d782677a6360"},
        {Key32, 32, "Order no. 17: 2 x Product, Visa 4111",
         "913087da79bc655f2b4602098c9ad266aa3d287c162b10c83a548a735ee0fc8555bdbed757394aac"},
        {Key72, 72, "seventy-two byte key", "aefa2f6782e309f5de493c26df32e3205787b65ff8b3ee8b"},
        {Key72, -1, "seventy-two byte key", "aefa2f6782e309f5de493c26df32e3205787b65ff8b3ee8b"},
    };
    for (const CASE &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / " + c.body);
        EXPECT_EQ(EncryptHex(c.key, c.keylen, c.body), c.cipher);

        std::string bytes = Padded(c.body);
        CRYPT crypt(c.key, c.keylen);
        std::string cipher(bytes.size(), '\0');
        ASSERT_TRUE(crypt.Encrypt(bytes.data(), &cipher[0], static_cast<int>(bytes.size())));
        std::string back(bytes.size(), '\0');
        ASSERT_TRUE(crypt.Decrypt(cipher.data(), &back[0], static_cast<int>(cipher.size())));
        EXPECT_EQ(back, bytes);
    }
}

TEST(Crypt, KeyLengthRules)
{
    // Only the first 72 bytes count, as in every Blowfish.
    std::string long_key = std::string(Key72) + "12345678";
    {
        ReportCapture reports;
        EXPECT_EQ(EncryptHex(long_key.c_str(), -1, "seventy-two byte key"),
                  "aefa2f6782e309f5de493c26df32e3205787b65ff8b3ee8b");
        EXPECT_TRUE(reports.Take().empty());
    }
    // A length that is no multiple of 8 is reported and the key used as it is.
    {
        ReportCapture reports;
        EXPECT_EQ(EncryptHex("abcde", -1, "odd key"), "5a2d36206cf0da5d");
        std::vector<Report> r = reports.Take();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].Condition, "len%8==0");
        EXPECT_NE(r[0].File.find("crypto"), std::string::npos);
    }
    // Nothing to key the cipher with: every operation fails, no envelope is made.
    for (const char *key : {"", static_cast<const char *>(nullptr)}) {
        CRYPT crypt(key, -1);
        EXPECT_FALSE(crypt.Usable());
        char block[8] = "1234567";
        EXPECT_FALSE(crypt.Encrypt(block, block, 8));
        EXPECT_STREQ(block, "1234567");
        EXPECT_TRUE(MakeEnvelope("order", 5, key, -1).IsNull());
    }
}

TEST(Crypt, ChainsAcrossCallsAndWorksInPlace)
{
    const char text[] = "abcdefghijklmnopqrstuvwx";
    CRYPT whole(Key32, -1), pieces(Key32, -1);
    unsigned char a[24], b[24];
    ASSERT_TRUE(whole.Encrypt(text, a, 24));
    memcpy(b, text, 24);
    ASSERT_TRUE(pieces.Encrypt(b, b, 8));
    ASSERT_TRUE(pieces.Encrypt(b + 8, b + 8, 16));
    EXPECT_EQ(memcmp(a, b, 24), 0);
    // Decryption chains on its own: two calls give the plain text back.
    ASSERT_TRUE(whole.Decrypt(a, a, 16));
    ASSERT_TRUE(whole.Decrypt(a + 16, a + 16, 8));
    EXPECT_EQ(memcmp(a, text, 24), 0);
}

TEST(Crypt, RefusesPartialBlocks)
{
    ReportCapture reports;
    CRYPT crypt(Key8, -1);
    char block[16] = "0123456789abcde";
    EXPECT_FALSE(crypt.Encrypt(block, block, 12));
    EXPECT_FALSE(crypt.Decrypt(block, block, 7));
    EXPECT_STREQ(block, "0123456789abcde");
    std::vector<Report> r = reports.Take();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].Condition, "len%8==0");
    EXPECT_TRUE(crypt.Encrypt(block, block, 0));
}

TEST(HexLines, Layout)
{
    std::string bytes;
    for (int i = 0; i < 61; i++)
        bytes += static_cast<char>(i * 37 + 1);
    auto hex = [&](size_t from, size_t n) {
        std::string h;
        char two[3];
        for (size_t i = from; i < from + n; i++) {
            snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(bytes[i]));
            h += two;
        }
        return h;
    };
    std::string line30 = hex(0, 30);

    struct CASE {
        int len;
        int nobreaks;
        std::string expected;
    } cases[] = {
        {0, 0, "\r\n"},
        {0, 1, ""},
        {1, 0, "01\r\n"},
        {30, 0, line30 + "\r\n"},
        {31, 0, line30 + "\r\n" + hex(30, 1) + "\r\n"},
        {31, 1, line30 + hex(30, 1)},
    };
    for (const CASE &c : cases) {
        SCOPED_TRACE(c.len);
        EXPECT_EQ(Str(HexLines(bytes.data(), c.len, c.nobreaks)), c.expected);
    }
    EXPECT_EQ(Str(HexLines("\x01\xff\x7f", -1, 1)), "01ff7f");
    EXPECT_EQ(Str(HexLines(nullptr, 5, 0)), "\r\n");

    // 61 bytes: lines of 60, 60 and 2 digits.
    std::vector<std::string> lines = SplitCrLf(Str(HexLines(bytes.data(), 61, 0)));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), 60u);
    EXPECT_EQ(lines[1].size(), 60u);
    EXPECT_EQ(lines[2].size(), 2u);
}

TEST(Envelope, PaddedLength)
{
    const int cases[][2] = {{0, 8}, {1, 8}, {7, 8}, {8, 16}, {9, 16}, {31, 32}, {32, 40}, {4000, 4008}};
    for (const auto &c : cases)
        EXPECT_EQ(EnvelopePaddedLength(c[0]), c[1]) << c[0];
}

TEST(Envelope, LinesForBodySizes)
{
    struct CASE {
        std::string body;
        std::vector<size_t> digits; // per cipher line
    } cases[] = {
        {"", {16}},
        {"12345678", {32}},
        {std::string(31, 'x'), {60, 4}},
        {std::string(52, 'y'), {60, 52}},
        {std::string(59, 'z'), {60, 60, 8}},
        {std::string(112, 'w'), {60, 60, 60, 60}},
    };
    for (const CASE &c : cases) {
        SCOPED_TRACE(c.body.size());
        std::vector<std::string> lines = SplitCrLf(Str(Envelope(c.body)));
        ASSERT_EQ(lines.size(), c.digits.size() + 3);
        EXPECT_EQ(lines[0], "");
        EXPECT_EQ(lines[1], "ARVEX ENCRYPTED EMAIL -- BEGIN");
        EXPECT_EQ(lines.back(), "ARVEX ENCRYPTED EMAIL -- END");
        std::string hex;
        for (size_t i = 0; i < c.digits.size(); i++) {
            EXPECT_EQ(lines[i + 2].size(), c.digits[i]);
            EXPECT_EQ(lines[i + 2].find_first_not_of("0123456789abcdef"), std::string::npos);
            hex += lines[i + 2];
        }
        // The cipher lines are the body plus its "@" padding, encrypted from a zero IV.
        EXPECT_EQ(hex, EncryptHex(Key32, -1, c.body));
    }
    EXPECT_EQ(Str(MakeEnvelope(nullptr, 0, Key32, -1)), Str(Envelope("")));
}

TEST(Envelope, SameBodyTwiceGivesSameText)
{
    std::string body = "Name: A. Customer\r\nCard: 4111 1111 1111 1111\r\n";
    STRING first = Envelope(body);
    EXPECT_EQ(Str(Envelope(body)), Str(first));
    EXPECT_NE(Str(Envelope(body, Key8)), Str(first));
}

TEST(Envelope, OpensWhatItMade)
{
    const std::string bodies[] = {"", "x", "12345678", std::string(31, 'q'), "Line 1\r\nZeile 2 \xe4\xf6\xfc\r\n",
                                  std::string(5000, 'o')};
    for (const std::string &body : bodies) {
        SCOPED_TRACE(body.size());
        std::string plain;
        EXPECT_EQ(Open(Str(Envelope(body)), &plain), ENVELOPE_OK);
        EXPECT_EQ(plain, body);
    }
    // A body that ends in "@" cannot be told from its padding.
    std::string plain;
    EXPECT_EQ(Open(Str(Envelope("mail me @")), &plain), ENVELOPE_OK);
    EXPECT_EQ(plain, "mail me ");
}

TEST(Envelope, OpenFindsItInsideOtherTextAndForgivesLineEnds)
{
    std::string env = Str(Envelope("order text"));
    std::string lf;
    for (char c : env)
        if (c != '\r')
            lf += c;
    std::string upper = env;
    for (char &c : upper)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    const std::string texts[] = {
        "From: a\r\nTo: b\r\nSubject: Order\r\n" + env + "\r\n",
        lf,
        upper,
        "  indented:\r\n" + env,
    };
    for (const std::string &t : texts) {
        std::string plain;
        EXPECT_EQ(Open(t, &plain), ENVELOPE_OK) << t;
        EXPECT_EQ(plain, "order text");
    }
}

TEST(Envelope, OpenReportsWhatIsWrong)
{
    std::string env = Str(Envelope("Order with payment details"));
    size_t first = env.find("\r\n", 2) + 2; // start of the first cipher line
    auto with = [&](size_t pos, size_t len, const std::string &text) {
        std::string e = env;
        e.replace(pos, len, text);
        return e;
    };
    struct CASE {
        std::string text;
        ENVELOPERESULT expected;
    } cases[] = {
        {"", ENVELOPE_MISSING},
        {"Dear distributor,\r\nplease find the order.\r\n", ENVELOPE_MISSING},
        {"ARVEX ENCRYPTED EMAIL -- BEGINNING\r\n", ENVELOPE_MISSING},
        {env.substr(0, env.find("ARVEX ENCRYPTED EMAIL -- END")), ENVELOPE_DAMAGED},
        {with(first, 1, ""), ENVELOPE_DAMAGED},
        {with(first, 2, "zz"), ENVELOPE_DAMAGED},
        {with(first, 2, ""), ENVELOPE_DAMAGED},
        {"\r\nARVEX ENCRYPTED EMAIL -- BEGIN\r\nARVEX ENCRYPTED EMAIL -- END\r\n", ENVELOPE_DAMAGED},
    };
    for (const CASE &c : cases) {
        std::string plain;
        EXPECT_EQ(Open(c.text, &plain), c.expected) << c.text;
        EXPECT_EQ(plain, "<NULL>");
    }

    std::string plain;
    EXPECT_EQ(Open(env, &plain, Key8), ENVELOPE_WRONGKEY);
    EXPECT_EQ(Open(env, &plain, ""), ENVELOPE_BADKEY);
    EXPECT_STREQ(EnvelopeResultText(ENVELOPE_WRONGKEY), "the key does not fit this envelope (the decrypted text lacks its padding)");
}
