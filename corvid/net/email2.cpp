#include <cstring>

#include "corvid/net/crypto.h"
#include "corvid/net/email.h"

int EMAIL::Encrypt(const char *key, const char *attachmentname)
{
    int n = Body.IsNull() ? 0 : Body.StrLen;
    STRING envelope = MakeEnvelope(Body.Buffer, n, key, -1);
    if (envelope.IsNull())
        return 0;
    Body = envelope;
    if (attachmentname)
        AddAttachment("application/octet-stream", attachmentname, envelope);
    return 1;
}
