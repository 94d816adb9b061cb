// Helpers for the tests of the operating-system layer: recorded assertion reports, a
// captured log, scratch directories and child processes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Records every failed condition; reports never show a message box while one exists.
class ReportRecorder {
public:
    ReportRecorder();
    ~ReportRecorder();
    struct REPORT {
        std::string Condition;
        std::string Info;
    };
    std::vector<REPORT> Reports;
    std::vector<std::string> Conditions() const;
};

// Opens the log into a file of its own at /LOG:15 and reads it back.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::string Text() const;
    bool Contains(const std::string &text) const { return Text().find(text) != std::string::npos; }

private:
    std::string File;
};

// A fresh directory under the system's temporary directory, removed with all its
// contents (read-only ones included) at the end.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::string &Path() const { return Dir; }
    std::string operator/(const std::string &rel) const { return Dir + "\\" + rel; }
    void WriteFile(const std::string &rel, const std::string &content) const;
    void MakeDir(const std::string &rel) const;

private:
    std::string Dir;
};

std::string ReadWholeFile(const std::string &path);
void RemoveTreeForce(const std::string &path);
// Every file and directory below root, relative to it, sorted, directories with a
// trailing backslash; found without the code under test.
std::vector<std::string> TreeEntries(const std::string &root);

class EVENTSEM;

// What a test thread gets: it waits for Go (when there is one), counts itself in Ran
// and ends with Result.
struct THREADDATA {
    EVENTSEM *Go;
    LONG Ran;
    DWORD Result;
};
DWORD WINAPI WaitForGo(void *arg);
// Whether h is still an open handle of this process.
bool HandleIsOpen(HANDLE h);

std::string ProgramDirectory();
std::string Hex(const void *data, size_t n);
// Runs a program with the given command line tail; its standard output comes back in
// out. The result is the exit code, or -1 when it could not be started.
int RunProgram(const std::string &exe, const std::string &args, std::string *out);
