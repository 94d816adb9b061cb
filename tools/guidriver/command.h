// One parsed command of a guidriver invocation, and what commands share.
#pragma once

#include "winfind.h"

#include <map>
#include <string>
#include <vector>

struct Command {
    std::wstring name;
    WindowMatch window;
    ControlMatch control;
    std::map<std::wstring, std::wstring> values;  // option name without "--" -> value
    std::vector<std::wstring> rest;               // after "--": launch's command line
    DWORD timeout = 10000;
    bool hidden = false;

    bool has(const wchar_t* key) const { return values.count(key) != 0; }
    const std::wstring& value(const wchar_t* key) const;  // fails when missing
    long number(const wchar_t* key) const;                 // fails unless a number
};

// Ends the current command: exit code and message for stderr.
struct Failure {
    int code;
    std::wstring message;
};

[[noreturn]] void Fail(const std::wstring& message, int code = 1);
void Print(const std::wstring& line);  // one line to stdout, UTF-8

bool ParseNumber(const std::wstring& s, long& out);

// Command handlers, each taking its parsed command.
int RunLaunch(const Command& c);
int RunKill(const Command& c);
int RunHold(const Command& c);
int RunGuiCommand(const Command& c);  // every command that works on windows
