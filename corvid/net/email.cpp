#include "corvid/net/email.h"

#include <gcrypt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corvid/base/arvex.h"

#ifdef _WIN32
#include <windows.h>
#endif

const char *EMAIL::ClientDomain = "localhost";

static STRING Trimmed(const char *text)
{
    STRING s(text);
    s.Strip('B', " ");
    return s;
}

EMAIL::EMAIL(const char *sender, const char *receiver, const char *subject, const char *body, const char *smtphost)
    : Subject(subject), SmtpHost(Trimmed(smtphost)), Body(body), Charset(MAIL::CharsetName(MAIL::TextCodePage())),
      Sent(FALSE), StartTls(0)
{
    SetSender(sender);
    SetReceiver(receiver);
    LogPrintf("EMAIL::Sender %s\n", NullGuard(Sender.Buffer, nullptr));
    LogPrintf("EMAIL::Receiver %s\n", NullGuard(Receiver.Buffer, nullptr));
    LogPrintf("EMAIL::Subject %s\n", NullGuard(Subject.Buffer, nullptr));
    LogPrintf("EMAIL::SmtpHost %s\n", NullGuard(SmtpHost.Buffer, nullptr));
}

EMAIL::~EMAIL() = default;

void EMAIL::SetSender(const char *text)
{
    Sender = Trimmed(text);
    if (Sender.IsNull() || Sender.StrLen == 0)
        Sender = "anonymous";
}

void EMAIL::SetReceiver(const char *text)
{
    Receiver = Trimmed(text);
}

void EMAIL::AddAttachment(const char *contenttype, const char *name, const STRING &data)
{
    char type[256];
    snprintf(type, sizeof type, "%s", contenttype ? contenttype : "application/octet-stream");
    const char *n = name ? name : "";
    STRING entry;
    entry.Format("Content-Type: %s; name=\"%s\"\r\nContent-Transfer-Encoding: base64\r\n"
                 "Content-Disposition: attachment; filename=\"%s\"\r\n\r\n",
                 type, n, n);
    entry.Append(data.ToBase64(1));
    Attachments.Add(entry);
}

STRING EMAIL::MakeBoundary()
{
    STRING boundary(EMAIL_BOUNDARY);
    for (;;) {
        BOOL found = FALSE;
        for (int i = 0; i < Attachments.Count() && !found; i++) {
            STRING *entry = Attachments.Get(i);
            if (entry && entry->Pos(boundary.Buffer) >= 0)
                found = TRUE;
        }
        if (!found)
            return boundary;
        AssertCondition(boundary.StrLen < 64, "boundary.Length()<64", "email", __LINE__, nullptr, 0);
        boundary.Append("$");
    }
}

STRING MAIL::DateHeader(time_t when)
{
    static const char *const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    struct tm t;
#ifdef _WIN32
    t = *gmtime(&when);
#else
    gmtime_r(&when, &t);
#endif
    STRING out;
    out.Format("%s, %02d %s %04d %02d:%02d:%02d +0000", days[t.tm_wday % 7], t.tm_mday, months[t.tm_mon % 12],
               t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    return out;
}

// Calls line(begin, length) for each LF-separated piece of text, as STRING::Line does.
template <typename F>
static void ForEachLine(const STRING &text, F line)
{
    if (text.IsNull())
        return;
    const char *p = text.Buffer;
    const char *end = p + strnlen(p, static_cast<size_t>(text.StrLen));
    for (;;) {
        const char *lf = static_cast<const char *>(memchr(p, '\n', static_cast<size_t>(end - p)));
        const char *stop = lf ? lf : end;
        line(p, static_cast<int>(stop - p));
        if (!lf)
            return;
        p = lf + 1;
    }
}

STRING MAIL::BodyLines(const STRING &body, BOOL protectdot)
{
    STRING out("");
    ForEachLine(body, [&out, protectdot](const char *p, int n) {
        // Blanks before a line's CR are trailing blanks too.
        while (n > 0 && strchr(" \t\r\n", p[n - 1]))
            n--;
        while (n > 0 && (*p == '\r' || *p == '\n')) {
            p++;
            n--;
        }
        if (protectdot && n == 1 && *p == '.') {
            out.Append(". \r\n");
            return;
        }
        int start = out.StrLen;
        out.Append(p, n);
        for (int i = start; i < out.StrLen; i++)
            if (out.Buffer[i] == '\r')
                out.Buffer[i] = ' ';
        out.Append("\r\n");
    });
    return out;
}

STRING MAIL::CharsetName(unsigned codepage)
{
    static const struct {
        unsigned CodePage;
        const char *Name;
    } names[] = {{932, "shift_jis"}, {936, "gbk"}, {949, "ks_c_5601-1987"}, {950, "big5"},
                 {20127, "us-ascii"}, {28591, "iso-8859-1"}, {28592, "iso-8859-2"}, {65001, "utf-8"}};
    for (const auto &n : names)
        if (n.CodePage == codepage)
            return STRING(n.Name);
    STRING name;
    name.Format("windows-%u", codepage);
    return name;
}

unsigned MAIL::TextCodePage()
{
#ifdef _WIN32
    return GetACP();
#else
    return 1252;
#endif
}

STRING MAIL::QuotedPrintable(const STRING &lines)
{
    static const char hex[] = "0123456789ABCDEF";
    const int width = 76;
    STRING out("");
    if (lines.IsNull() || lines.StrLen == 0)
        return out;
    ForEachLine(lines, [&](const char *p, int n) {
        if (n > 0 && p[n - 1] == '\r')
            n--;
        int column = 0;
        for (int i = 0; i < n; i++) {
            unsigned char c = static_cast<unsigned char>(p[i]);
            char piece[4];
            int len = 1;
            BOOL last = i == n - 1;
            BOOL dot = c == '.' && column == 0;
            if ((c >= 33 && c <= 126 && c != '=' && !dot) || ((c == ' ' || c == '\t') && !last)) {
                piece[0] = static_cast<char>(c);
            } else {
                piece[0] = '=';
                piece[1] = hex[c >> 4];
                piece[2] = hex[c & 15];
                len = 3;
            }
            // Room for the soft line end "=" unless this piece ends the line.
            int room = last ? width : width - 1;
            if (column + len > room) {
                out.Append("=\r\n", 3);
                column = 0;
            }
            out.Append(piece, len);
            column += len;
        }
        out.Append("\r\n", 2);
    });
    // ForEachLine sees one more, empty, piece after the last line end.
    if (out.StrLen >= 2 && lines.StrLen >= 2 && lines.Buffer[lines.StrLen - 1] == '\n')
        out.Truncate(out.StrLen - 2);
    return out;
}

STRING MAIL::HeaderText(const STRING &value, const char *charset)
{
    if (value.IsNull())
        return STRING("");
    BOOL plain = TRUE;
    for (int i = 0; i < value.StrLen && plain; i++) {
        unsigned char c = static_cast<unsigned char>(value.Buffer[i]);
        plain = c >= 32 && c < 127;
    }
    if (plain)
        return value;
    static const char hex[] = "0123456789ABCDEF";
    STRING open;
    open.Format("=?%s?Q?", charset);
    const int limit = 75 - open.StrLen - 2;
    STRING out("");
    STRING word("");
    auto flush = [&]() {
        if (out.StrLen > 0)
            out.Append("\r\n ", 3);
        out.Append(open).Append(word).Append("?=", 2);
        word = "";
    };
    for (int i = 0; i < value.StrLen; i++) {
        unsigned char c = static_cast<unsigned char>(value.Buffer[i]);
        char piece[4];
        int len = 1;
        if (c == ' ') {
            piece[0] = '_';
        } else if (c > 32 && c < 127 && !strchr("=?_\"()<>@,;:.[]\\", c)) {
            piece[0] = static_cast<char>(c);
        } else {
            piece[0] = '=';
            piece[1] = hex[c >> 4];
            piece[2] = hex[c & 15];
            len = 3;
        }
        if (word.StrLen + len > limit)
            flush();
        word.Append(piece, len);
    }
    flush();
    return out;
}

STRING EMAIL::BuildMessage()
{
    const char *charset = Charset.IsNull() || Charset.StrLen == 0 ? "windows-1252" : Charset.Buffer;
    STRING msg("");
    // Only a display name may be encoded: the address in "<...>" stays as it is.
    int angle = Sender.IsNull() ? -1 : Sender.Pos("<");
    if (angle > 0) {
        STRING name = Sender.Left(angle);
        name.Strip('B', " ");
        msg.AppendFormat("From: %s %s\r\n", MAIL::HeaderText(name, charset).Buffer, Sender.Buffer + angle);
    } else {
        msg.AppendFormat("From: %s\r\n", MAIL::HeaderText(Sender, charset).Buffer);
    }
    msg.AppendFormat("To: %s\r\n", Receiver.IsNull() ? "" : Receiver.Buffer);
    msg.AppendFormat("Date: %s\r\n", MAIL::DateHeader(time(nullptr)).Buffer);
    msg.AppendFormat("Subject: %s\r\n", MAIL::HeaderText(Subject, charset).Buffer);
    msg.Append("MIME-Version: 1.0\r\n");
    STRING boundary;
    BOOL multipart = Attachments.Count() > 0;
    if (multipart) {
        boundary = MakeBoundary();
        msg.AppendFormat("Content-Type: multipart/mixed; boundary=\"%s\"\r\n\r\n", boundary.Buffer);
        msg.AppendFormat("--%s\r\n", boundary.Buffer);
    }
    msg.AppendFormat("Content-Type: text/plain; charset=%s\r\nContent-Transfer-Encoding: quoted-printable\r\n", charset);
    msg.Append("\r\n");
    msg.Append(MAIL::QuotedPrintable(MAIL::BodyLines(Body, FALSE)));
    msg.Append("\r\n");
    if (multipart) {
        for (int i = 0; i < Attachments.Count(); i++) {
            msg.AppendFormat("--%s\r\n", boundary.Buffer);
            msg.Append(*Attachments.Get(i));
            msg.Append("\r\n");
        }
        msg.AppendFormat("--%s--\r\n\r\n", boundary.Buffer);
    }
    return msg;
}

STRING MAIL::StuffMessage(const STRING &message)
{
    STRING out("");
    ForEachLine(message, [&out](const char *p, int n) {
        if (n > 0 && *p == '\r') {
            p++;
            n--;
        }
        while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\r'))
            n--;
        if (n > 0 && *p == '.')
            out.Append(".", 1);
        out.Append(p, n);
        out.Append("\r\n", 2);
    });
    return out;
}

int MAIL::ReplyCode(const char *line)
{
    if (!line)
        return 0;
    return atoi(line);
}

STRING MAIL::HmacMd5Hex(const void *key, int keylen, const void *data, int datalen)
{
    STRING out("");
    static const char *const version = gcry_check_version(nullptr);
    (void)version;
    gcry_md_hd_t hd;
    if (gcry_md_open(&hd, GCRY_MD_MD5, GCRY_MD_FLAG_HMAC) != 0)
        return out;
    if (gcry_md_setkey(hd, key, static_cast<size_t>(keylen)) == 0) {
        gcry_md_write(hd, data, static_cast<size_t>(datalen));
        const unsigned char *digest = gcry_md_read(hd, GCRY_MD_MD5);
        for (int i = 0; digest && i < 16; i++)
            out.AppendFormat("%02x", digest[i]);
    }
    gcry_md_close(hd);
    return out;
}

STRING MAIL::CramMd5Response(const char *reply, const char *user, const char *password)
{
    STRING encoded(reply && strlen(reply) > 4 ? reply + 4 : "");
    encoded.Strip('B', " ");
    STRING challenge = encoded.FromBase64();
    const char *pw = password ? password : "";
    STRING line(user ? user : "");
    line.Append(" ");
    line.Append(HmacMd5Hex(pw, static_cast<int>(strlen(pw)), challenge.Buffer ? challenge.Buffer : "",
                           challenge.IsNull() ? 0 : challenge.StrLen));
    return line.ToBase64(0);
}
