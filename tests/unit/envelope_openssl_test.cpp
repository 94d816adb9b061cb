// An envelope made by our code decrypts with OpenSSL's own Blowfish (BF_set_key with the
// key's own length, BF_cbc_encrypt, zero IV) to the body and its "@" padding.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include "corvid/net/crypto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<unsigned char> CipherBytes(const std::string &envelope)
{
    size_t begin = envelope.find(ENVELOPE_BEGIN "\r\n");
    size_t end = envelope.find(ENVELOPE_END "\r\n");
    EXPECT_NE(begin, std::string::npos);
    EXPECT_NE(end, std::string::npos);
    std::vector<unsigned char> bytes;
    std::string digits;
    for (size_t i = begin + sizeof(ENVELOPE_BEGIN) + 1; i < end; i++)
        if (envelope[i] != '\r' && envelope[i] != '\n')
            digits += envelope[i];
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string OpenSslDecrypt(const std::string &key, const std::vector<unsigned char> &cipher)
{
    BF_KEY schedule;
    BF_set_key(&schedule, static_cast<int>(key.size()), reinterpret_cast<const unsigned char *>(key.data()));
    unsigned char iv[8] = {0};
    std::string plain(cipher.size(), '\0');
    BF_cbc_encrypt(cipher.data(), reinterpret_cast<unsigned char *>(&plain[0]), static_cast<long>(cipher.size()),
                   &schedule, iv, BF_DECRYPT);
    return plain;
}

} // namespace

TEST(EnvelopeOpenSsl, DecryptsToBodyAndPadding)
{
    const std::string keys[] = {"Corvid08", "AYR9KD22H62DAsDOQJ0PHVHrjXnf4Et5",
                                "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!#&()*+,-."};
    const std::string bodies[] = {"", "12345678", std::string(31, 'x'),
                                  "Order 17\r\nCard: 4111 1111 1111 1111\r\nTotal: 49.00 EUR\r\n",
                                  std::string(3000, 'k')};
    for (const std::string &key : keys)
        for (const std::string &body : bodies) {
            SCOPED_TRACE(key + " / " + std::to_string(body.size()));
            STRING env = MakeEnvelope(body.data(), static_cast<int>(body.size()), key.data(),
                                      static_cast<int>(key.size()));
            ASSERT_FALSE(env.IsNull());
            std::vector<unsigned char> cipher = CipherBytes(std::string(env.Buffer, static_cast<size_t>(env.StrLen)));
            size_t m = static_cast<size_t>(EnvelopePaddedLength(static_cast<int>(body.size())));
            ASSERT_EQ(cipher.size(), m);
            EXPECT_EQ(OpenSslDecrypt(key, cipher), body + std::string(m - body.size(), '@'));
        }
}
