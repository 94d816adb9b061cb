// CRYPT: Blowfish in CBC mode under a key text, with chaining blocks that start at zero;
// HexLines and the encrypted mail envelope built on it (and its inverse for the reader).
#pragma once

#include "corvid/base/strings.h"
#include "corvid/base/types.h"

#define ENVELOPE_BEGIN "ARVEX ENCRYPTED EMAIL -- BEGIN"
#define ENVELOPE_END "ARVEX ENCRYPTED EMAIL -- END"
#define ENVELOPE_PAD '@'
#define CRYPT_BLOCK 8
#define CRYPT_MAXKEY 72

// Readies the cipher library once per process (thread-safe); FALSE when it is unusable.
// CRYPT calls it itself; other users of the library (digests) call it first.
BOOL CryptLibraryInit();

class CRYPT {
public:
    // The key text as raw bytes (len -1: up to its terminating zero). A length that is
    // not a multiple of 8 is reported ("len%8==0") and the key used as it is; only the
    // first 72 bytes count. An empty key leaves the object unusable.
    CRYPT(const char *key, int len = -1);
    ~CRYPT();
    CRYPT(const CRYPT &) = delete;
    CRYPT &operator=(const CRYPT &) = delete;

    // Whole blocks only (len%8==0, reported otherwise); in and out may be the same
    // buffer. Each direction chains on from its previous call. FALSE when the key was
    // unusable or the length is wrong; out is then untouched.
    BOOL Encrypt(const void *in, void *out, int len);
    BOOL Decrypt(const void *in, void *out, int len);
    BOOL Usable() const { return EncHandle != nullptr && DecHandle != nullptr; }

private:
    void *EncHandle;
    void *DecHandle;
};

// "%02x" per byte (len -1: a zero-terminated text); unless nobreaks is set, CR LF before
// every 30th byte (not before the first) and once at the end.
STRING HexLines(const void *bytes, int len, int nobreaks);

// The padded length of a body of n bytes: the next multiple of 8 above n.
int EnvelopePaddedLength(int n);

// What EMAIL::Encrypt puts into the mail: pads body (n bytes, NULL = empty) with "@",
// encrypts it under the key (keylen -1: the key's own length), checks that it decrypts
// back and returns the envelope text: an empty line, the begin line, the cipher text as
// HexLines, the end line, each ended by CR LF. The same text is the "order.skf"
// attachment's data. On a failed self-check (or an unusable key) the result is NULL.
STRING MakeEnvelope(const char *body, int n, const char *key, int keylen);

enum ENVELOPERESULT {
    ENVELOPE_OK = 0,
    ENVELOPE_MISSING,   // no begin line in the text
    ENVELOPE_DAMAGED,   // no end line, a stray character, odd digits, not whole blocks
    ENVELOPE_WRONGKEY,  // decrypts without the "@" padding: another key (or tampering)
    ENVELOPE_BADKEY,    // the key itself is unusable (empty)
};

// The receiving side: finds the first begin line in text (len bytes; lines may end in
// LF or CR LF, blanks around the digits are allowed), decrypts the hexadecimal lines up
// to the end line and drops the trailing "@" bytes into *plain. A body that itself ended
// in "@" loses those too (the format cannot tell them from the padding).
ENVELOPERESULT OpenEnvelope(const char *text, int len, const char *key, int keylen, STRING *plain);
const char *EnvelopeResultText(ENVELOPERESULT r);
