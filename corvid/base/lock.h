// The re-entrant in-process lock that the portable modules build on, and its scope guard.
#pragma once

// A re-entrant in-process lock.
class CRITSECT {
public:
    void *pCritSect;
    CRITSECT();
    ~CRITSECT();
    CRITSECT(const CRITSECT &) = delete;
    CRITSECT &operator=(const CRITSECT &) = delete;
    void Enter();
    void Leave();
};

// Holds a CRITSECT for the lifetime of a scope; a NULL lock holds nothing.
class CRITSECTLOCK {
public:
    explicit CRITSECTLOCK(CRITSECT *cs) : Cs(cs) { if (Cs) Cs->Enter(); }
    ~CRITSECTLOCK() { if (Cs) Cs->Leave(); }
    CRITSECTLOCK(const CRITSECTLOCK &) = delete;
    CRITSECTLOCK &operator=(const CRITSECTLOCK &) = delete;
private:
    CRITSECT *Cs;
};
