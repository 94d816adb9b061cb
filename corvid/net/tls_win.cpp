#define SECURITY_WIN32
#include <windows.h>
// The security headers name a type STRING of their own.
#define STRING SSPI_STRING
#include <schannel.h>
#include <security.h>
#include <sspi.h>
#include <wincrypt.h>
#undef STRING

#include <cstring>
#include <string>
#include <vector>

#include "corvid/base/arvex.h"
#include "corvid/base/codepage.h"
#include "corvid/net/ios_win.h"
#include "corvid/net/tls_win.h"

struct TLSSESSION::STATE {
    CredHandle Cred;
    CtxtHandle Ctxt;
    BOOL HaveCred = FALSE;
    BOOL HaveCtxt = FALSE;
    SecPkgContext_StreamSizes Sizes = {};
    std::string In;
};

static const DWORD ContextFlags = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                                  ISC_REQ_EXTENDED_ERROR | ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM;

TLSSESSION::TLSSESSION() : State(new STATE) {}

TLSSESSION::~TLSSESSION()
{
    if (State->HaveCtxt)
        DeleteSecurityContext(&State->Ctxt);
    if (State->HaveCred)
        FreeCredentialsHandle(&State->Cred);
    delete State;
}

static STRING Failure(const char *what, long code)
{
    STRING s;
    s.Format("%s (%08lx)", what, static_cast<unsigned long>(code));
    return s;
}

BOOL TLSSESSION::Handshake(BASEIO *io, const char *hostname, int timeout, STRING *error)
{
    SCHANNEL_CRED cred;
    memset(&cred, 0, sizeof cred);
    cred.dwVersion = SCHANNEL_CRED_VERSION;
    cred.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT;
    cred.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
    TimeStamp expiry;
    SECURITY_STATUS rc = AcquireCredentialsHandleA(nullptr, const_cast<char *>(UNISP_NAME_A), SECPKG_CRED_OUTBOUND,
                                                   nullptr, &cred, nullptr, nullptr, &State->Cred, &expiry);
    if (rc != SEC_E_OK) {
        *error = Failure("TLS not available", rc);
        return FALSE;
    }
    State->HaveCred = TRUE;
    char *target = const_cast<char *>(hostname);
    std::string in;
    int start = OSYS::Milliseconds(FALSE);
    for (BOOL first = TRUE;; first = FALSE) {
        SecBuffer inbufs[2], outbuf;
        SecBufferDesc indesc, outdesc;
        inbufs[0].BufferType = SECBUFFER_TOKEN;
        inbufs[0].pvBuffer = in.empty() ? nullptr : &in[0];
        inbufs[0].cbBuffer = static_cast<unsigned long>(in.size());
        inbufs[1].BufferType = SECBUFFER_EMPTY;
        inbufs[1].pvBuffer = nullptr;
        inbufs[1].cbBuffer = 0;
        indesc.ulVersion = SECBUFFER_VERSION;
        indesc.cBuffers = 2;
        indesc.pBuffers = inbufs;
        outbuf.BufferType = SECBUFFER_TOKEN;
        outbuf.pvBuffer = nullptr;
        outbuf.cbBuffer = 0;
        outdesc.ulVersion = SECBUFFER_VERSION;
        outdesc.cBuffers = 1;
        outdesc.pBuffers = &outbuf;
        unsigned long attrs = 0;
        rc = InitializeSecurityContextA(&State->Cred, first ? nullptr : &State->Ctxt, target, ContextFlags, 0, 0,
                                        first ? nullptr : &indesc, 0, first ? &State->Ctxt : nullptr, &outdesc,
                                        &attrs, &expiry);
        if (first)
            State->HaveCtxt = TRUE;
        if (outbuf.pvBuffer && outbuf.cbBuffer > 0) {
            BOOL sent = io->Write(outbuf.pvBuffer, static_cast<int>(outbuf.cbBuffer));
            FreeContextBuffer(outbuf.pvBuffer);
            if (!sent) {
                *error = Failure("TLS handshake failed", rc);
                return FALSE;
            }
        }
        if (rc == SEC_E_OK || rc == SEC_I_CONTINUE_NEEDED) {
            if (!first && inbufs[1].BufferType == SECBUFFER_EXTRA && inbufs[1].cbBuffer > 0)
                in = in.substr(in.size() - inbufs[1].cbBuffer);
            else
                in.clear();
            if (rc == SEC_E_OK)
                break;
            if (!in.empty())
                continue;
        } else if (rc != SEC_E_INCOMPLETE_MESSAGE) {
            *error = Failure("TLS handshake failed", rc);
            return FALSE;
        }
        char buf[4096];
        int n = sizeof buf;
        int left = timeout - (OSYS::Milliseconds(FALSE) - start);
        // Whatever has come, not a full buffer: records are of any length.
        if (left <= 0 || !io->Ring.Read(buf, &n, left, nullptr)) {
            *error = Failure("TLS handshake failed", SEC_E_INCOMPLETE_MESSAGE);
            return FALSE;
        }
        in.append(buf, static_cast<size_t>(n));
    }
    State->In = in;
    rc = QueryContextAttributesA(&State->Ctxt, SECPKG_ATTR_STREAM_SIZES, &State->Sizes);
    if (rc != SEC_E_OK) {
        *error = Failure("TLS handshake failed", rc);
        return FALSE;
    }
    return CheckCertificate(hostname, error);
}

BOOL TLSSESSION::CheckCertificate(const char *hostname, STRING *error)
{
    PCCERT_CONTEXT cert = nullptr;
    SECURITY_STATUS rc = QueryContextAttributesA(&State->Ctxt, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &cert);
    if (rc != SEC_E_OK || !cert) {
        *error = Failure("Server certificate missing", rc);
        return FALSE;
    }
    CERT_CHAIN_PARA chainpara;
    memset(&chainpara, 0, sizeof chainpara);
    chainpara.cbSize = sizeof chainpara;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    BOOL ok = CertGetCertificateChain(nullptr, cert, nullptr, cert->hCertStore, &chainpara, 0, nullptr, &chain);
    long status = ok ? 0 : static_cast<long>(GetLastError());
    if (ok) {
        std::wstring whost = WideText(hostname, hostname ? strlen(hostname) : 0, CODEPAGE_ANSI);
        SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl;
        memset(&ssl, 0, sizeof ssl);
        ssl.cbSize = sizeof ssl;
        ssl.dwAuthType = AUTHTYPE_SERVER;
        ssl.pwszServerName = &whost[0];
        CERT_CHAIN_POLICY_PARA policy;
        memset(&policy, 0, sizeof policy);
        policy.cbSize = sizeof policy;
        policy.pvExtraPolicyPara = &ssl;
        CERT_CHAIN_POLICY_STATUS result;
        memset(&result, 0, sizeof result);
        result.cbSize = sizeof result;
        ok = CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &result);
        status = ok ? static_cast<long>(result.dwError) : static_cast<long>(GetLastError());
        ok = ok && result.dwError == 0;
        CertFreeCertificateChain(chain);
    }
    CertFreeCertificateContext(cert);
    LogPrintf("TLSSESSION::CheckCertificate %s status=%08lx\n", hostname, static_cast<unsigned long>(status));
    if (!ok)
        *error = Failure("Server certificate not accepted", status);
    return ok;
}

BOOL TLSSESSION::Seal(const void *data, int length, std::string *out)
{
    const char *p = static_cast<const char *>(data);
    const SecPkgContext_StreamSizes &z = State->Sizes;
    while (length > 0) {
        int n = length < static_cast<int>(z.cbMaximumMessage) ? length : static_cast<int>(z.cbMaximumMessage);
        std::vector<char> record(z.cbHeader + static_cast<size_t>(n) + z.cbTrailer);
        memcpy(record.data() + z.cbHeader, p, static_cast<size_t>(n));
        SecBuffer b[4];
        b[0] = {z.cbHeader, SECBUFFER_STREAM_HEADER, record.data()};
        b[1] = {static_cast<unsigned long>(n), SECBUFFER_DATA, record.data() + z.cbHeader};
        b[2] = {z.cbTrailer, SECBUFFER_STREAM_TRAILER, record.data() + z.cbHeader + n};
        b[3] = {0, SECBUFFER_EMPTY, nullptr};
        SecBufferDesc desc = {SECBUFFER_VERSION, 4, b};
        if (EncryptMessage(&State->Ctxt, 0, &desc, 0) != SEC_E_OK)
            return FALSE;
        out->append(record.data(), b[0].cbBuffer + b[1].cbBuffer + b[2].cbBuffer);
        p += n;
        length -= n;
    }
    return TRUE;
}

BOOL TLSSESSION::Open(const void *data, int length, std::string *plain)
{
    State->In.append(static_cast<const char *>(data), static_cast<size_t>(length));
    while (!State->In.empty()) {
        SecBuffer b[4];
        b[0] = {static_cast<unsigned long>(State->In.size()), SECBUFFER_DATA, &State->In[0]};
        for (int i = 1; i < 4; i++)
            b[i] = {0, SECBUFFER_EMPTY, nullptr};
        SecBufferDesc desc = {SECBUFFER_VERSION, 4, b};
        SECURITY_STATUS rc = DecryptMessage(&State->Ctxt, &desc, 0, nullptr);
        if (rc == SEC_E_INCOMPLETE_MESSAGE)
            return TRUE;
        if (rc != SEC_E_OK)
            return FALSE;
        std::string extra;
        for (int i = 1; i < 4; i++) {
            if (b[i].BufferType == SECBUFFER_DATA)
                plain->append(static_cast<char *>(b[i].pvBuffer), b[i].cbBuffer);
            else if (b[i].BufferType == SECBUFFER_EXTRA)
                extra.assign(static_cast<char *>(b[i].pvBuffer), b[i].cbBuffer);
        }
        State->In = extra;
    }
    return TRUE;
}
