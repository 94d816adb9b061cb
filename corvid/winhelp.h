// Context help through a help file and its list of valid context numbers.
#pragma once

#include <windows.h>

class WINDOW;

// Context help for WM_HELP in window: the focused control first, then window and its
// parents, then the default context. FALSE when no help is loaded, else TRUE.
BOOL ShowContextHelp(HWND focus, WINDOW *window);
