#include "corvid/net/crypto.h"

#include "corvid/base/arvex.h"

#include <gcrypt.h>

#include <cstdlib>
#include <cstring>

BOOL CryptLibraryInit()
{
    // The version check is what initialises libgcrypt; the secure-memory pool is not
    // needed for a key every copy of the program shares.
    static const BOOL ready = [] {
        if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
            if (!gcry_check_version(GCRYPT_VERSION))
                return FALSE;
            gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        }
        return TRUE;
    }();
    return ready;
}

static void *OpenCipher(const unsigned char *key, int len)
{
    gcry_cipher_hd_t h = nullptr;
    if (gcry_cipher_open(&h, GCRY_CIPHER_BLOWFISH, GCRY_CIPHER_MODE_CBC, 0))
        return nullptr;
    // libgcrypt refuses keys whose S-boxes repeat a value; other Blowfish
    // implementations take them, and the distributor's side must decrypt every key.
    gcry_cipher_ctl(h, GCRYCTL_SET_ALLOW_WEAK_KEY, nullptr, 1);
    gcry_error_t rc = gcry_cipher_setkey(h, key, static_cast<size_t>(len));
    if (rc && gcry_err_code(rc) != GPG_ERR_WEAK_KEY) {
        LogPrintf("CRYPT::CRYPT setkey failed: %s\n", gcry_strerror(rc));
        gcry_cipher_close(h);
        return nullptr;
    }
    unsigned char iv[CRYPT_BLOCK] = {0};
    gcry_cipher_setiv(h, iv, sizeof iv);
    return h;
}

CRYPT::CRYPT(const char *key, int len) : EncHandle(nullptr), DecHandle(nullptr)
{
    if (!key)
        len = 0;
    else if (len < 0)
        len = static_cast<int>(strlen(key));
    ARVEX_ASSERT(len%8==0, nullptr);
    if (len > CRYPT_MAXKEY)
        len = CRYPT_MAXKEY;
    if (len == 0 || !CryptLibraryInit()) {
        LogPrintf("CRYPT::CRYPT no usable key\n");
        return;
    }
    const unsigned char *k = reinterpret_cast<const unsigned char *>(key);
    EncHandle = OpenCipher(k, len);
    DecHandle = OpenCipher(k, len);
}

CRYPT::~CRYPT()
{
    if (EncHandle)
        gcry_cipher_close(static_cast<gcry_cipher_hd_t>(EncHandle));
    if (DecHandle)
        gcry_cipher_close(static_cast<gcry_cipher_hd_t>(DecHandle));
}

static BOOL RunCipher(void *handle, bool encrypt, const void *in, void *out, int len)
{
    ARVEX_ASSERT(len%8==0, nullptr);
    if (!handle || len < 0 || len % CRYPT_BLOCK != 0 || (len > 0 && (!in || !out)))
        return FALSE;
    if (len == 0)
        return TRUE;
    gcry_cipher_hd_t h = static_cast<gcry_cipher_hd_t>(handle);
    size_t n = static_cast<size_t>(len);
    gcry_error_t rc;
    if (in == out)
        rc = encrypt ? gcry_cipher_encrypt(h, out, n, nullptr, 0)
                     : gcry_cipher_decrypt(h, out, n, nullptr, 0);
    else
        rc = encrypt ? gcry_cipher_encrypt(h, out, n, in, n) : gcry_cipher_decrypt(h, out, n, in, n);
    if (rc) {
        LogPrintf("CRYPT %s failed: %s\n", encrypt ? "Encrypt" : "Decrypt", gcry_strerror(rc));
        return FALSE;
    }
    return TRUE;
}

BOOL CRYPT::Encrypt(const void *in, void *out, int len)
{
    return RunCipher(EncHandle, true, in, out, len);
}

BOOL CRYPT::Decrypt(const void *in, void *out, int len)
{
    return RunCipher(DecHandle, false, in, out, len);
}

STRING HexLines(const void *bytes, int len, int nobreaks)
{
    static const char digits[] = "0123456789abcdef";
    const unsigned char *p = static_cast<const unsigned char *>(bytes);
    if (!p)
        len = 0;
    else if (len < 0)
        len = static_cast<int>(strlen(static_cast<const char *>(bytes)));
    STRING out;
    out.Make(0, nullptr);
    char line[64];
    int used = 0;
    for (int i = 0; i < len; i++) {
        if (!nobreaks && i > 0 && i % 30 == 0) {
            line[used++] = '\r';
            line[used++] = '\n';
        }
        line[used++] = digits[p[i] >> 4];
        line[used++] = digits[p[i] & 15];
        if (used >= 60) {
            out.Append(line, used);
            used = 0;
        }
    }
    if (!nobreaks) {
        line[used++] = '\r';
        line[used++] = '\n';
    }
    out.Append(line, used);
    return out;
}

int EnvelopePaddedLength(int n)
{
    return n / CRYPT_BLOCK * CRYPT_BLOCK + CRYPT_BLOCK;
}

STRING MakeEnvelope(const char *body, int n, const char *key, int keylen)
{
    STRING envelope;
    if (!body || n < 0)
        n = 0;
    if (n > 0x7fffffff - 2 * CRYPT_BLOCK)
        return envelope;
    int m = EnvelopePaddedLength(n);
    unsigned char *cipher = static_cast<unsigned char *>(calloc(static_cast<size_t>(m), 1));
    unsigned char *check = static_cast<unsigned char *>(calloc(static_cast<size_t>(m), 1));
    if (!cipher || !check) {
        ARVEX_ASSERT(FALSE, nullptr);
        free(cipher);
        free(check);
        return envelope;
    }
    if (n > 0)
        memcpy(cipher, body, static_cast<size_t>(n));
    memset(cipher + n, ENVELOPE_PAD, static_cast<size_t>(m - n));

    CRYPT crypt(key, keylen);
    bool ok = crypt.Encrypt(cipher, cipher, m) && crypt.Decrypt(cipher, check, m) &&
              (n == 0 || memcmp(check, body, static_cast<size_t>(n)) == 0);
    if (ok) {
        envelope = "\r\n" ENVELOPE_BEGIN "\r\n";
        envelope.Append(HexLines(cipher, m, 0));
        envelope.Append(ENVELOPE_END "\r\n");
    } else {
        LogPrintf("MakeEnvelope self-check failed\n");
    }
    free(cipher);
    free(check);
    return envelope;
}

namespace {

struct LINEREADER {
    const char *p;
    const char *end;

    // The next line without its LF and CR; FALSE at the end of the text.
    bool Next(const char **start, int *len)
    {
        if (p >= end)
            return false;
        const char *s = p;
        const char *nl = static_cast<const char *>(memchr(s, '\n', static_cast<size_t>(end - s)));
        const char *e = nl ? nl : end;
        p = nl ? nl + 1 : end;
        while (e > s && (e[-1] == '\r' || e[-1] == ' ' || e[-1] == '\t'))
            e--;
        while (s < e && (*s == ' ' || *s == '\t'))
            s++;
        *start = s;
        *len = static_cast<int>(e - s);
        return true;
    }
};

bool IsLine(const char *s, int len, const char *marker)
{
    return len == static_cast<int>(strlen(marker)) && memcmp(s, marker, static_cast<size_t>(len)) == 0;
}

} // namespace

ENVELOPERESULT OpenEnvelope(const char *text, int len, const char *key, int keylen, STRING *plain)
{
    if (plain)
        plain->Free();
    if (!text || len < 0)
        len = 0;
    LINEREADER reader{text, text + len};
    const char *s;
    int l;
    bool begun = false;
    while (reader.Next(&s, &l))
        if (IsLine(s, l, ENVELOPE_BEGIN)) {
            begun = true;
            break;
        }
    if (!begun)
        return ENVELOPE_MISSING;

    STRING bytes;
    bytes.Make(0, nullptr);
    bool ended = false;
    while (reader.Next(&s, &l)) {
        if (IsLine(s, l, ENVELOPE_END)) {
            ended = true;
            break;
        }
        if (l % 2 != 0)
            return ENVELOPE_DAMAGED;
        for (int i = 0; i < l; i += 2) {
            int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
            if (hi < 0 || lo < 0)
                return ENVELOPE_DAMAGED;
            char b = static_cast<char>(hi << 4 | lo);
            bytes.Append(&b, 1);
        }
    }
    if (!ended || bytes.StrLen == 0 || bytes.StrLen % CRYPT_BLOCK != 0)
        return ENVELOPE_DAMAGED;

    CRYPT crypt(key, keylen);
    if (!crypt.Usable())
        return ENVELOPE_BADKEY;
    if (!crypt.Decrypt(bytes.Buffer, bytes.Buffer, bytes.StrLen))
        return ENVELOPE_BADKEY;
    // The padding is 1 to 8 "@" bytes; a body ending in "@" adds to the run, so only a
    // missing "@" at the very end proves the key wrong.
    int n = bytes.StrLen;
    if (bytes.Buffer[n - 1] != ENVELOPE_PAD)
        return ENVELOPE_WRONGKEY;
    while (n > 0 && bytes.Buffer[n - 1] == ENVELOPE_PAD)
        n--;
    if (plain)
        plain->Make(n, bytes.Buffer);
    return ENVELOPE_OK;
}

const char *EnvelopeResultText(ENVELOPERESULT r)
{
    switch (r) {
    case ENVELOPE_OK:
        return "envelope decrypted";
    case ENVELOPE_MISSING:
        return "no encrypted envelope found (no line \"" ENVELOPE_BEGIN "\")";
    case ENVELOPE_DAMAGED:
        return "the envelope is damaged (end line missing, stray characters, or not whole 8-byte blocks)";
    case ENVELOPE_WRONGKEY:
        return "the key does not fit this envelope (the decrypted text lacks its padding)";
    case ENVELOPE_BADKEY:
        return "the key is unusable (empty)";
    }
    return "unknown result";
}
