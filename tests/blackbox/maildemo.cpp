// Sends a mail through the library for the black-box tests, entered through the frame
// with the language libraries beside it. What it saw goes to result.txt in the program
// directory:
//   dialog HOST RECEIVER SENDER SUBJECT BODY [ATTACHMENT-FILE] [CREDENTIALS-FILE]
//          -> sent=0|1 (the send dialog of template 2090; "-" for none). The credentials
//          file holds the user name and the password on two lines, so that neither
//          shows in the command line that the frame logs.
//          MAILDEMO_STARTTLS in the environment sets the STARTTLS mode (0, 1, 2).
//   bench HOST RECEIVER FILE COUNT -> sent=N ms=... (SendMail of FILE as the body)
//   trust|untrust CERT.der -> done=0|1 (the certificate in the machine's Root store)
#include <windows.h>

#include <wincrypt.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corvid/base/strings.h"
#include "corvid/frame/app.h"
#include "corvid/net/email.h"
#include "demoargs.h"

static int Dialog(int argc, char **argv)
{
    if (argc < 7)
        return 2;
    STRING body = Unescape(argv[6]);
    EMAIL mail(Arg(argv[4]), argv[3], Arg(argv[5]), body.Buffer, argv[2]);
    if (argc > 7 && Arg(argv[7])) {
        STRING data;
        if (!data.Load(argv[7], "rb"))
            return 3;
        const char *name = strrchr(argv[7], '\\');
        mail.AddAttachment(nullptr, name ? name + 1 : argv[7], data);
    }
    if (argc > 8 && Arg(argv[8])) {
        STRING credentials;
        if (!credentials.Load(argv[8], "rb"))
            return 3;
        mail.User = credentials.Line(0);
        mail.Password = credentials.Line(1);
        mail.User.Strip('R', "\r");
        mail.Password.Strip('R', "\r");
    }
    if (const char *tls = getenv("MAILDEMO_STARTTLS"))
        mail.StartTls = atoi(tls);
    int sent = mail.SendWithDialog(2090, "Mail test");
    Result("sent=%d", sent);
    return 0;
}

static int Bench(int argc, char **argv)
{
    if (argc < 6)
        return 2;
    STRING data;
    if (!data.Load(argv[4], "rb"))
        return 3;
    int count = atoi(argv[5]);
    EMAIL mail("bench@example.org", argv[3], "bench", data.Buffer, argv[2]);
    STRING message = mail.BuildMessage();
    LARGE_INTEGER freq, t0, t1;
    QueryPerformanceFrequency(&freq);
    int sent = 0;
    QueryPerformanceCounter(&t0);
    for (int i = 0; i < count; i++) {
        char error[256];
        sent += mail.SendMail(message, error, sizeof error, 15000);
    }
    QueryPerformanceCounter(&t1);
    Result("sent=%d ms=%.1f bytes=%d", sent, (double)(t1.QuadPart - t0.QuadPart) * 1000.0 / (double)freq.QuadPart,
           message.StrLen);
    return 0;
}

static int Trust(int argc, char **argv, BOOL add)
{
    STRING der;
    if (argc < 3 || !der.Load(argv[2], "rb"))
        return 2;
    PCCERT_CONTEXT cert = CertCreateCertificateContext(X509_ASN_ENCODING, (const BYTE *)der.Buffer, (DWORD)der.StrLen);
    HCERTSTORE root = CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, "Root");
    BOOL done = FALSE;
    if (cert && root) {
        if (add) {
            done = CertAddCertificateContextToStore(root, cert, CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
        } else if (PCCERT_CONTEXT found = CertFindCertificateInStore(root, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING,
                                                                     cert, nullptr)) {
            done = CertDeleteCertificateFromStore(found);
        }
    }
    if (cert)
        CertFreeCertificateContext(cert);
    if (root)
        CertCloseStore(root, 0);
    Result("done=%d", done ? 1 : 0);
    return 0;
}

int ProgramMain(int argc, char **argv)
{
    App.LoadLanguageLibrary(argv[0], "setup", "1.00");
    if (argc < 2)
        return 2;
    if (strcmp(argv[1], "dialog") == 0)
        return Dialog(argc, argv);
    if (strcmp(argv[1], "bench") == 0)
        return Bench(argc, argv);
    if (strcmp(argv[1], "trust") == 0 || strcmp(argv[1], "untrust") == 0)
        return Trust(argc, argv, strcmp(argv[1], "trust") == 0);
    return 2;
}
