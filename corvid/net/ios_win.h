// BASEIO: a connection with a reader thread that pulls incoming bytes into a ring buffer,
// from which the caller reads with a time-out and optional stop characters. Derived
// classes supply the device operations.
#pragma once
#include "corvid/base/strings.h"
#include "corvid/net/ringbuffers.h"
#include "corvid/os/osys.h"

#define BASEIO_RINGSIZE 65536
#define BASEIO_MAXREAD 8192

typedef void (*IOCALLBACK)(void *userdata, const void *data, int length);

class BASEIO {
public:
    RINGBUFFER Ring;
    EVENTSEM StopEvent;
    // Ends the reader's pause between polls early (a connection has come online).
    EVENTSEM WakeEvent;
    HANDLE ReaderThread;
    STRING OurId;
    STRING CallType;
    STRING KeepOnline;
    STRING Spare;
    int LastError;
    STRING LastErrorText;
    EVENTSEM StartEvent;
    IOCALLBACK AuxCallback;
    void *AuxUserData;
    IOCALLBACK FeedCallback;
    void *FeedUserData;
    // Set while a secret is written: the device logs no bytes of it.
    BOOL SecretWrite;

    // latestart: the reader thread waits until the derived class sets StartEvent.
    BASEIO(const char *ourid, const char *calltype, const char *keeponline, BOOL latestart);
    BASEIO(const BASEIO &) = delete;
    BASEIO &operator=(const BASEIO &) = delete;

    virtual BOOL DevRead(void *buffer, int *length);
    virtual BOOL DevWrite(const void *data, int length) = 0;
    virtual int DevGetNumAvail();
    virtual ~BASEIO();
    virtual BOOL IsAvailable() = 0;
    virtual BOOL MakeCall(const char *destination) = 0;
    virtual BOOL AcceptCall() = 0;
    virtual BOOL DropCall() = 0;
    virtual void SetAuxCallback(IOCALLBACK function, void *userdata);
    virtual void SetFeedCallback(IOCALLBACK function, void *userdata);
    virtual void SetCallType(const char *text);
    virtual void SetOurId(const char *text);
    virtual STRING GetInfo(const char *keyword);

    BOOL Read(void *destination, int *length, int timeout, const char *stopchars);
    // length -1: a zero-terminated text.
    BOOL Write(const void *data, int length);
    BOOL Feed(const void *data, int length);
    void KillDaemon();
    void Daemon();
};
