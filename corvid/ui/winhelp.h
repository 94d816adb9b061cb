// Context help through a help file and its list of valid context numbers.
#pragma once

#include <windows.h>

#include "corvid/base/strings.h"

#ifndef ARRAYMAX
#define ARRAYMAX(a) ((int)(sizeof(a) / sizeof((a)[0])))
#endif

class WINDOW;

// The help file and the contexts it has, read from its companion list: the file name
// with its last three characters replaced by "ids", or by "cnt" when there is no .ids.
class HELPFILE {
public:
    HWND hOwner;
    STRING File;
    int DefaultContext;
    int HelpIds[256];
    int NumHelpIds;

    HELPFILE();
    // Closes the help engine's window for the file.
    ~HELPFILE();
    HELPFILE(const HELPFILE &) = delete;
    HELPFILE &operator=(const HELPFILE &) = delete;

    // Stores the name and reads the companion list; a new name replaces the old list.
    void SetFile(const char *name);
    void SetDefaultContext(int context);
    BOOL IsAvailable() const;
    BOOL HasContext(int context) const;
    // Opens the file at context when the companion list has it.
    BOOL ShowContext(int context);
    // The window's Id, then each parent's, until one has help.
    BOOL ShowForWindow(HWND hwnd);
};

// The process-wide help object.
extern HELPFILE HelpFile;

// Context help for WM_HELP in window: the focused control first, then window and its
// parents, then the default context. FALSE when no help is loaded, else TRUE.
BOOL ShowContextHelp(HWND focus, WINDOW *window);
