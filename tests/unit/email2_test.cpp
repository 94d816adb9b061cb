// EMAIL::Encrypt: the body becomes the envelope, and with a name the same envelope is
// attached; a message built afterwards carries both.
#include <gtest/gtest.h>

#include <string>

#include "corvid/net/crypto.h"
#include "corvid/net/email.h"

static const char Key[] = "12345678abcdefgh";

TEST(MailEnvelope, BodyAndAttachmentCarryTheSameEnvelope)
{
    static const char *const bodies[] = {"", "8 bytes!", "Order text, 31 bytes long.....!"};
    for (const char *body : bodies) {
        EMAIL mail("shop@example.org", "buyer@example.org", "Order", body, "relay");
        ASSERT_EQ(1, mail.Encrypt(Key, "order.skf")) << body;
        STRING plain;
        ASSERT_EQ(ENVELOPE_OK, OpenEnvelope(mail.Body.Buffer, mail.Body.StrLen, Key, -1, &plain)) << body;
        EXPECT_EQ(std::string(body), std::string(plain.Buffer ? plain.Buffer : "")) << body;
        ASSERT_EQ(1, mail.Attachments.Count());
        std::string msg(mail.BuildMessage().Buffer);
        EXPECT_NE(std::string::npos, msg.find(mail.Body.ToBase64(1).Buffer)) << body;
        EXPECT_NE(std::string::npos, msg.find("filename=\"order.skf\"")) << body;
    }
}

TEST(MailEnvelope, WithoutANameNothingIsAttached)
{
    EMAIL a("s", "r", "x", "same body", "h"), b("s", "r", "x", "same body", "h");
    ASSERT_EQ(1, a.Encrypt(Key, nullptr));
    ASSERT_EQ(1, b.Encrypt(Key, nullptr));
    EXPECT_EQ(0, a.Attachments.Count());
    EXPECT_STREQ(a.Body.Buffer, b.Body.Buffer);
}
