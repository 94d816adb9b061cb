// EMAIL: one mail message (sender, receiver, subject, SMTP server, body, attachments) that
// lays itself out as an Internet message and delivers itself over one SMTP session.
// The message building is portable; the session and the send dialog are Windows only.
#pragma once
#include <ctime>
#include "corvid/base/dynarray.h"
#include "corvid/base/strings.h"

#define EMAIL_BOUNDARY "----=_Arvex_Mime_Part_08154711"
#define EMAIL_REPLYSIZE 256

class EMAIL {
public:
    STRING Sender;
    STRING Receiver;
    STRING Subject;
    STRING SmtpHost;
    STRING User;
    STRING Password;
    STRING Body;
    // The character set of Sender, Subject and Body as the text part declares it: the
    // name of the code page they are in ("windows-1252", "windows-1250", ...).
    STRING Charset;
    DYNARRAY Attachments;
    BOOL Sent;
    // STARTTLS: 0 never, 1 when the server offers it, 2 required. With TLS the server's
    // certificate must chain to a trusted root and name the SMTP host.
    int StartTls;

    EMAIL(const char *sender, const char *receiver, const char *subject, const char *body, const char *smtphost);
    ~EMAIL();
    EMAIL(const EMAIL &) = delete;
    EMAIL &operator=(const EMAIL &) = delete;

    void SetSender(const char *text);
    void SetReceiver(const char *text);
    // contenttype NULL: application/octet-stream. The data may be binary.
    void AddAttachment(const char *contenttype, const char *name, const STRING &data);
    STRING BuildMessage();
    STRING MakeBoundary();

    // 1 when the server accepted the message; errortext (256 characters) gets the last
    // reply line or the connection's error text.
    int Send(char *errortext);
    int SendMail(const STRING &message, char *errorbuffer, int size, int greetingtimeout);
    int SendWithDialog(int templ, const char *title);
    // Replaces the body by the encrypted envelope; 1 on success.
    int Encrypt(const char *key, const char *attachmentname);

    // The greeting's client domain (EHLO, HELO).
    static const char *ClientDomain;
};

namespace MAIL {
// The Date header's value for a moment: "Wed, 05 Mar 2003 14:32:00 +0000".
STRING DateHeader(time_t when);
// The body lines as the message carries them, each ended by CR LF; with protectdot a
// line of a single "." becomes ". " (quoted-printable text protects it as "=2E" instead).
STRING BodyLines(const STRING &body, BOOL protectdot = TRUE);
// The message as sent after DATA: lines split at LF (a CR right after the LF skipped),
// trailing blanks and CRs cut, a leading "." doubled, each line ended by CR LF.
STRING StuffMessage(const STRING &message);
// The MIME name of a Windows code page: "windows-1252", "windows-1250", "shift_jis", ...
STRING CharsetName(unsigned codepage);
// The code page of the texts the program hands to EMAIL (the ANSI code page on Windows).
unsigned TextCodePage();
// CR LF lines in quoted-printable: "=", control and 8-bit bytes as =XX, a blank or tab
// before a line end as =20/=09, a "." that starts a line as =2E, and no line longer than 76 characters (a line is broken
// with a soft "=" line end), so no server refuses a long paragraph.
STRING QuotedPrintable(const STRING &lines);
// A header value as it may travel: plain when it is printable ASCII, otherwise encoded
// words ("=?charset?Q?...?=") of at most 75 characters, folded onto continuation lines.
STRING HeaderText(const STRING &value, const char *charset);
// The leading reply number of a server line (0 when there is none).
int ReplyCode(const char *line);
// The AUTH CRAM-MD5 response line for a server line "334 <base64 challenge>".
STRING CramMd5Response(const char *reply, const char *user, const char *password);
// Lower-case hex HMAC-MD5 of data under key.
STRING HmacMd5Hex(const void *key, int keylen, const void *data, int datalen);
}  // namespace MAIL
