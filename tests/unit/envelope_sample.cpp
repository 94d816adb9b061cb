// Writes the test mails for orderdecode into a folder: an order mail laid out as the
// mail sender does (body and "order.skf" attachment both carrying the envelope), a
// mail with the envelope in the body only, one with it in the attachment only, the bare
// attachment, a damaged one, one whose body and attachment disagree, one saved in a
// mailbox file and a mail without any envelope, all under the default key.
#include "orderkey.h"

#include "corvid/net/crypto.h"

#include <cstdio>
#include <string>

namespace {

const char Body[] = "Order no. 1017\r\n"
                    "Name: Jane Doe\r\n"
                    "Card: VISA 4111 1111 1111 1111, 12/29\r\n"
                    "Total: 49.00 EUR\r\n";
const char Boundary[] = "----=_Arvex_Mime_Part_08154711";

bool Write(const std::string &dir, const char *name, const std::string &data)
{
    std::string path = dir + "/" + name;
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
    return fclose(f) == 0 && ok;
}

std::string Headers()
{
    return "From: Jane Doe <jane@example.org>\r\nTo: orders@example.com\r\n"
           "Date: 05 Mar 26 1432 GMT\r\nSubject: Order\r\n";
}

std::string Attachment(const std::string &data)
{
    STRING s;
    s.Make(static_cast<int>(data.size()), data.data());
    STRING b64 = s.ToBase64(1);
    return std::string("Content-Type: application/octet-stream; name=\"order.skf\"\r\n"
                       "Content-Transfer-Encoding: base64\r\n"
                       "Content-Disposition: attachment; filename=\"order.skf\"\r\n\r\n") +
           std::string(b64.Buffer, static_cast<size_t>(b64.StrLen));
}

std::string Multipart(const std::string &text, const std::string &attachment)
{
    return Headers() + "Content-Type: multipart/mixed; boundary=\"" + Boundary + "\"\r\n\r\n--" + Boundary +
           "\r\nContent-Type: text/plain\r\n\r\n" + text + "\r\n--" + Boundary + "\r\n" + Attachment(attachment) +
           "\r\n--" + Boundary + "--\r\n\r\n";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: envelope_sample FOLDER\n");
        return 1;
    }
    std::string dir = argv[1];
    std::string body = Body;
    STRING e = MakeEnvelope(body.data(), static_cast<int>(body.size()), ORDERDECODE_DEFAULT_KEY, -1);
    if (e.IsNull()) {
        fprintf(stderr, "envelope_sample: no envelope\n");
        return 1;
    }
    std::string env(e.Buffer, static_cast<size_t>(e.StrLen));
    std::string damaged = env.substr(0, env.size() - 40) + "\r\n" ENVELOPE_END "\r\n";
    std::string other = "Order no. 1018\r\n";
    STRING o = MakeEnvelope(other.data(), static_cast<int>(other.size()), ORDERDECODE_DEFAULT_KEY, -1);
    std::string mismatch = Multipart(env, std::string(o.Buffer, static_cast<size_t>(o.StrLen)));
    bool ok = Write(dir, "body.txt", body) && Write(dir, "mismatch.eml", mismatch) &&
              Write(dir, "mbox.eml", "From jane@example.org Thu Mar  5 14:32:00 2026\n" + Multipart("See the attachment.\r\n", env)) && Write(dir, "order.skf", env) &&
              Write(dir, "order.eml", Multipart(env, env)) &&
              Write(dir, "plain.eml", Headers() + "\r\n" + env + "\r\n") &&
              Write(dir, "attached.eml", Multipart("The order is attached.\r\n", env)) &&
              Write(dir, "damaged.skf", damaged) &&
              Write(dir, "damaged.eml", Multipart(damaged, damaged)) &&
              Write(dir, "noenvelope.eml", Headers() + "\r\nJust a note, no order.\r\n\r\n");
    return ok ? 0 : 1;
}
