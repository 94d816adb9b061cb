#include "corvid/net/ios_win.h"

#include <cstring>

#include "corvid/base/arvex.h"

static DWORD WINAPI DaemonEntry(void *arg)
{
    static_cast<BASEIO *>(arg)->Daemon();
    return 0;
}

BASEIO::BASEIO(const char *ourid, const char *calltype, const char *keeponline, BOOL latestart)
    : Ring(BASEIO_RINGSIZE), StopEvent(FALSE), WakeEvent(FALSE), ReaderThread(nullptr), OurId(ourid), CallType(calltype),
      KeepOnline(keeponline), Spare(""), LastError(0), LastErrorText("<unknown>"), StartEvent(!latestart),
      AuxCallback(nullptr), AuxUserData(nullptr), FeedCallback(nullptr), FeedUserData(nullptr), SecretWrite(FALSE)
{
    LogPrintfLevel(256, "BASEIO::BASEIO\n");
    ReaderThread = OSYS::CreateThread(DaemonEntry, this);
    LogPrintfLevel(256, "BASEIO::BASEIO done\n");
}

BASEIO::~BASEIO()
{
    LogPrintfLevel(256, "BASEIO::~BASEIO\n");
    KillDaemon();
}

BOOL BASEIO::DevRead(void *, int *length)
{
    OSYS::Sleep(250);
    *length = 0;
    return TRUE;
}

int BASEIO::DevGetNumAvail()
{
    return 0;
}

void BASEIO::SetAuxCallback(IOCALLBACK function, void *userdata)
{
    AuxCallback = function;
    AuxUserData = userdata;
}

void BASEIO::SetFeedCallback(IOCALLBACK function, void *userdata)
{
    FeedCallback = function;
    FeedUserData = userdata;
}

void BASEIO::SetCallType(const char *text)
{
    LogPrintfLevel(256, "ISDNIO::SetCallType old=%s, new=%s\n", NullGuard(CallType.Buffer, nullptr),
                   NullGuard(text, nullptr));
    CallType = text;
}

void BASEIO::SetOurId(const char *text)
{
    LogPrintfLevel(256, "ISDNIO::SetOurId old=%s, new=%s\n", NullGuard(OurId.Buffer, nullptr),
                   NullGuard(text, nullptr));
    OurId = text;
}

STRING BASEIO::GetInfo(const char *keyword)
{
    STRING key(keyword ? keyword : "");
    key.ToUpper();
    STRING out;
    if (strcmp(key.Buffer, "OWNID") == 0)
        return OurId.IsNull() ? STRING("") : OurId;
    if (strcmp(key.Buffer, "CALLERID") == 0)
        return STRING("<unknown>");
    if (strcmp(key.Buffer, "DEVICENAME") == 0)
        return STRING("BASEIO");
    if (strcmp(key.Buffer, "ONLINE") == 0)
        return STRING("0");
    if (strcmp(key.Buffer, "LASTERROR") == 0) {
        out.Format("%d", LastError);
        return out;
    }
    if (strcmp(key.Buffer, "LASTERRORSTRING") == 0)
        return LastErrorText;
    return STRING("BASEIO::BAD-REQUEST");
}

void BASEIO::Daemon()
{
    LogPrintfLevel(256, "BASEIO::Daemon\n");
    StartEvent.Wait(-1);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    unsigned char *own = new unsigned char[BASEIO_MAXREAD];
    while (!StopEvent.Wait(0)) {
        int n = DevGetNumAvail();
        LogPrintfLevel(258, "BASEIO::Daemon numavail %d\n", n);
        if (n == 0)
            n = 1;
        if (n < 0 || n > BASEIO_MAXREAD)
            n = BASEIO_MAXREAD;
        if (DevRead(own, &n)) {
            LogPrintfLevel(258, "BASEIO::Daemon read %d\n", n);
            if (n > 0)
                Feed(own, n);
        } else {
            LogPrintfLevel(258, "BASEIO::Daemon about to Sleep(100)\n");
            // A stop request or a new connection ends the pause at once.
            HANDLE events[2] = {StopEvent.hev, WakeEvent.hev};
            WaitForMultipleObjects(2, events, FALSE, 100);
            WakeEvent.Reset();
        }
    }
    delete[] own;
    LogPrintfLevel(256, "BASEIO::~Daemon\n");
}

BOOL BASEIO::Feed(const void *data, int length)
{
    if (FeedCallback) {
        FeedCallback(FeedUserData, data, length);
        return TRUE;
    }
    return Ring.Write(data, length);
}

void BASEIO::KillDaemon()
{
    if (!ReaderThread)
        return;
    StopEvent.Set();
    StartEvent.Set();
    // The thread may be waiting for room in a buffer that nobody will read any more.
    Ring.Abandon();
    OSYS::WaitThread(ReaderThread, -1);
    ReaderThread = nullptr;
}

BOOL BASEIO::Read(void *destination, int *length, int timeout, const char *stopchars)
{
    int start = OSYS::Milliseconds(FALSE);
    int slice = timeout / 4;
    int want = *length;
    int filled = 0;
    unsigned char *dst = static_cast<unsigned char *>(destination);
    while (filled < want) {
        int n = want - filled;
        Ring.Read(dst + filled, &n, slice, stopchars);
        filled += n;
        int elapsed = OSYS::Milliseconds(FALSE) - start;
        if (elapsed < 0) {
            LogPrintfLevel(258, "BASEIO::Read *** WARNING!!! *** negative time diff %d ms\n", elapsed);
            elapsed = 0;
        }
        if (filled > 0 && stopchars && strchr(stopchars, dst[filled - 1]) && dst[filled - 1]) {
            LogPrintfLevel(258, "BASEIO::Read got readuntil byte ... break;\n");
            break;
        }
        if (elapsed >= timeout)
            break;
    }
    *length = filled;
    return filled > 0 ? TRUE : FALSE;
}

BOOL BASEIO::Write(const void *data, int length)
{
    if (length < 0)
        length = data ? static_cast<int>(strlen(static_cast<const char *>(data))) : 0;
    return DevWrite(data, length);
}
