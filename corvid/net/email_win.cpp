#include "corvid/net/email.h"

#include <cstdio>
#include <cstring>

#include "corvid/base/arvex.h"
#include "corvid/frame/app.h"
#include "corvid/net/tcpio.h"
#include "corvid/os/osys.h"
#include "corvid/ui/datadialogs.h"
#include "corvid/ui/winmisc.h"

namespace {
const int CMDTIMEOUT = 5000;
const int ENDTIMEOUT = 12000;

BOOL Is2xx(const char *reply)
{
    int code = MAIL::ReplyCode(reply);
    return code >= 200 && code <= 299;
}

BOOL Continued(const char *reply)
{
    return strlen(reply) > 3 && reply[3] == '-';
}

// One SMTP session over a connection that is already online.
class SESSION {
public:
    TCPIPIO *Io;
    char Reply[EMAIL_REPLYSIZE];
    explicit SESSION(TCPIPIO *io) : Io(io) { Reply[0] = 0; }
    BOOL Cmd(const char *command, int timeout, BOOL secret = FALSE)
    {
        TCP::WriteCmd(Io, command, nullptr, 0, 0, secret);
        BOOL ok = Next(timeout);
        LogPrintfLevel(512, "TCP::WriteCmd returned %s\n", Reply);
        return ok;
    }
    // The rest of a reply longer than the buffer is dropped, so the next reply read is
    // the answer to the next command.
    BOOL Next(int timeout)
    {
        BOOL cut = FALSE;
        BOOL ok = TCP::ReadLine(Io, Reply, sizeof Reply, timeout, &cut);
        char rest[EMAIL_REPLYSIZE];
        while (ok && cut)
            if (!TCP::ReadLine(Io, rest, sizeof rest, timeout, &cut))
                break;
        return ok;
    }
};
}  // namespace

int EMAIL::SendMail(const STRING &message, char *errorbuffer, int size, int greetingtimeout)
{
    LogPrintf("EMAIL::SendMail %s\n", NullGuard(SmtpHost.Buffer, nullptr));
    TCPIPIO *io = new TCPIPIO("", "", "");
    SESSION s(io);
    STRING error;
    int result = 0;
    STRING destination(SmtpHost.IsNull() ? "" : SmtpHost.Buffer);
    destination.Append(":smtp");
    if (!io->MakeCall(destination.Buffer)) {
        error = io->GetInfo("LastErrorString");
        LogPrintf("EMAIL::SendMail error: %s\n", error.Buffer);
    } else {
        BOOL failed = FALSE;
        BOOL cram = FALSE, login = FALSE;
        STRING cmd;
        // A server that does not greet is not spoken to.
        if (!s.Next(greetingtimeout))
            failed = TRUE;
        while (!failed && Continued(s.Reply))
            if (!s.Next(greetingtimeout))
                failed = TRUE;
        BOOL tlsoffered = FALSE;
        for (int round = 0; !failed && round < 2; round++) {
            cram = login = tlsoffered = FALSE;
            cmd.Format("EHLO %s", ClientDomain);
            s.Cmd(cmd.Buffer, CMDTIMEOUT);
            for (;;) {
                if (strncmp(s.Reply + (strlen(s.Reply) > 4 ? 4 : strlen(s.Reply)), "STARTTLS", 8) == 0)
                    tlsoffered = TRUE;
                if (!Continued(s.Reply))
                    break;
                if (strstr(s.Reply, "AUTH")) {
                    if (strstr(s.Reply, "LOGIN"))
                        login = TRUE;
                    if (strstr(s.Reply, "CRAM-MD5"))
                        cram = TRUE;
                }
                s.Next(CMDTIMEOUT);
            }
            if (!Is2xx(s.Reply)) {
                cmd.Format("HELO %s", ClientDomain);
                s.Cmd(cmd.Buffer, CMDTIMEOUT);
                while (Continued(s.Reply))
                    s.Next(CMDTIMEOUT);
                tlsoffered = FALSE;
            }
            if (round > 0 || StartTls == 0 || (!tlsoffered && StartTls == 1))
                break;
            if (!tlsoffered) {
                snprintf(s.Reply, sizeof s.Reply, "%s", "STARTTLS not offered by the server");
                failed = TRUE;
                break;
            }
            s.Cmd("STARTTLS", CMDTIMEOUT);
            if (MAIL::ReplyCode(s.Reply) != 220) {
                failed = TRUE;
                break;
            }
            // The certificate must name the host as the user gave it.
            STRING host, service;
            TCP::SplitDestination(destination.Buffer, &host, &service);
            STRING tlserror;
            if (!io->StartTls(host.Buffer, greetingtimeout, &tlserror)) {
                snprintf(s.Reply, sizeof s.Reply, "%s", tlserror.Buffer);
                failed = TRUE;
            }
            // A new EHLO on the protected channel, whose answer alone counts.
        }
        if (!failed && User.StrLen > 0 && Password.StrLen > 0) {
            if (cram) {
                failed = !(s.Cmd("AUTH CRAM-MD5", CMDTIMEOUT) && MAIL::ReplyCode(s.Reply) == 334);
                if (!failed) {
                    STRING response = MAIL::CramMd5Response(s.Reply, User.Buffer, Password.Buffer);
                    s.Cmd(response.Buffer, greetingtimeout, TRUE);
                    failed = !Is2xx(s.Reply);
                }
            } else if (login) {
                failed = !(s.Cmd("AUTH LOGIN", CMDTIMEOUT) && MAIL::ReplyCode(s.Reply) == 334);
                if (!failed) {
                    s.Cmd(User.ToBase64(0).Buffer, CMDTIMEOUT, TRUE);
                    failed = MAIL::ReplyCode(s.Reply) != 334;
                }
                if (!failed) {
                    s.Cmd(Password.ToBase64(0).Buffer, greetingtimeout, TRUE);
                    failed = !Is2xx(s.Reply);
                }
            }
        }
        if (!failed) {
            cmd.Format("MAIL FROM:<%s>", NullGuard(Receiver.Buffer, nullptr));
            s.Cmd(cmd.Buffer, CMDTIMEOUT);
            failed = !Is2xx(s.Reply);
        }
        if (!failed) {
            cmd.Format("RCPT TO:<%s>", NullGuard(Receiver.Buffer, nullptr));
            s.Cmd(cmd.Buffer, CMDTIMEOUT);
            failed = !Is2xx(s.Reply);
        }
        if (!failed) {
            s.Cmd("DATA", CMDTIMEOUT);
            int code = MAIL::ReplyCode(s.Reply);
            failed = code < 200 || code > 399;
        }
        if (!failed) {
            LogPrintf("EMAIL::SendMail before writing the message\n");
            STRING text = MAIL::StuffMessage(message);
            // Whole lines, in pieces the reader's ring buffer on the other side never
            // has to split.
            const int chunk = 65536;
            for (int at = 0; at < text.StrLen && io->Socket != static_cast<uintptr_t>(-1);) {
                int n = text.StrLen - at < chunk ? text.StrLen - at : chunk;
                if (at + n < text.StrLen) {
                    int cut = n;
                    while (cut > 0 && text.Buffer[at + cut - 1] != '\n')
                        cut--;
                    if (cut > 0)
                        n = cut;
                }
                if (!io->Write(text.Buffer + at, n))
                    break;
                at += n;
            }
            s.Cmd(".", ENDTIMEOUT);
            if (Is2xx(s.Reply)) {
                result = 1;
                char quit[EMAIL_REPLYSIZE];
                TCP::WriteCmd(io, "QUIT", quit, sizeof quit, CMDTIMEOUT);
                io->DropCall();
            }
        }
        error = s.Reply;
        // An empty reply says nothing: name what the connection knows instead.
        if (!result && error.StrLen == 0) {
            error = io->LastError ? io->GetInfo("LastErrorString") : STRING(TCP::ErrorText(TCPERR_NORESPONSE));
        }
        if (!result)
            LogPrintf("EMAIL::SendMail error: %s\n", error.Buffer);
    }
    if (errorbuffer && size > 0)
        snprintf(errorbuffer, static_cast<size_t>(size), "%s", error.IsNull() ? "" : error.Buffer);
    delete io;
    LogPrintf("EMAIL::SendMail result %d\n", result);
    return result;
}

int EMAIL::Send(char *errortext)
{
    if (errortext)
        errortext[0] = 0;
    STRING message = BuildMessage();
    char buffer[EMAIL_REPLYSIZE];
    buffer[0] = 0;
    int rc = SendMail(message, buffer, sizeof buffer, 15000);
    if (errortext)
        snprintf(errortext, EMAIL_REPLYSIZE, "%s", buffer);
    return rc;
}

namespace {
struct MAILDIALOG {
    EMAIL *Mail;
    STRING Receiver, Sender, Subject, Body, Title;
};

// The dialog's steps come from the language library (texts 3320 to 3326); a library
// without them gets the English ones.
const int MAIL_DIALOG_TEXTS = 3320;

STRING Field(int n)
{
    static const char *const english =
        "Internet Connection|Please press OK when an Internet connection is available|Sending mail ...|"
        "Your mail has been sent. Thank you!|Error: |An error occurred ($error)!  Please try the send button "
        "again or use fax/mail or your own email program to send the text.|Done";
    wchar_t probe[2];
    HMODULE texts = static_cast<HMODULE>(App.hResource);
    if (texts && LoadStringW(texts, MAIL_DIALOG_TEXTS + n, probe, 2) > 0)
        return OSYS::GetStringFromResource(MAIL_DIALOG_TEXTS + n, texts);
    return STRING(english).Token(n, "|", TOKEN_NOTNULL);
}

STRING ControlText(HWND dialog, int id)
{
    int n = GetWindowTextLengthA(GetDlgItem(dialog, id));
    STRING s;
    s.Make(0, nullptr);
    if (n > 0) {
        char *buf = new char[n + 1];
        GetDlgItemTextA(dialog, id, buf, n + 1);
        s = buf;
        delete[] buf;
    }
    return s;
}

STRING SendAction(intptr_t userdata, HWND dialog, STRING value)
{
    MAILDIALOG *d = reinterpret_cast<MAILDIALOG *>(userdata);
    EMAIL *mail = d->Mail;
    mail->SetReceiver(ControlText(dialog, 1001).Buffer);
    mail->SetSender(ControlText(dialog, 1002).Buffer);
    mail->Subject = ControlText(dialog, 1003);
    mail->Body = ControlText(dialog, 1004);
    HWND send = GetDlgItem(dialog, 1009);
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    EnableWindow(send, FALSE);
    EnableWindow(cancel, FALSE);
    if (mail->Body.StrLen > 3) {
        InfoBox(nullptr, Field(0).Buffer, Field(1).Buffer);
        SetDlgItemTextA(dialog, 1005, Field(2).Buffer);
        UpdateWindow(dialog);
        char error[EMAIL_REPLYSIZE];
        if (mail->Send(error)) {
            SetDlgItemTextA(dialog, 1005, Field(3).Buffer);
            InfoBox(dialog, d->Title.Buffer, Field(3).Buffer);
            mail->Sent = TRUE;
        } else {
            STRING status = Field(4);
            status.Append(error);
            SetDlgItemTextA(dialog, 1005, status.Buffer);
            STRING text = Field(5);
            text.Replace("$error", error, 1);
            ErrorBox(dialog, d->Title.Buffer, text.Buffer);
            EnableWindow(send, TRUE);
        }
    }
    EnableWindow(cancel, TRUE);
    SetWindowTextA(cancel, Field(6).Buffer);
    return value;
}
}  // namespace

int EMAIL::SendWithDialog(int templ, const char *title)
{
    MAILDIALOG d;
    d.Mail = this;
    d.Receiver = Receiver.IsNull() ? STRING("") : Receiver;
    d.Sender = Sender;
    d.Subject = Subject.IsNull() ? STRING("") : Subject;
    d.Body = Body.IsNull() ? STRING("") : Body;
    // The edit control shows lines ended by CR LF.
    d.Body.Replace("\r\n", "\n", 1);
    d.Body.Replace("\n", "\r\n", 1);
    d.Title = title ? title : "";
    STRING pushed("");
    MODALDATADIALOG dialog(templ, nullptr, static_cast<HMODULE>(App.hResource));
    if (!dialog.hWnd)
        return 0;
    dialog.SetText(d.Title.Buffer);
    dialog.AddBinding(new EDITBINDING(1001, &d.Receiver, 128));
    dialog.AddBinding(new EDITBINDING(1002, &d.Sender, 128));
    dialog.AddBinding(new EDITBINDING(1003, &d.Subject, 128));
    dialog.AddBinding(new EDITBINDING(1004, &d.Body, 8192));
    dialog.AddBinding(new PUSHBINDING(1009, &pushed, SendAction, reinterpret_cast<intptr_t>(&d)));
    SendDlgItemMessageA(dialog.hWnd, 1001, EM_SETREADONLY, TRUE, 0);
    HWND body = GetDlgItem(dialog.hWnd, 1004);
    SetWindowLongA(body, GWL_STYLE, GetWindowLongA(body, GWL_STYLE) | ES_WANTRETURN);
    Sent = FALSE;
    dialog.RunModal();
    dialog.Destroy();
    return Sent;
}
