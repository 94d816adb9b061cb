// Ctrl+Shift+F5, F6 and F8 in a list view open, open unbuffered, or close the log at run
// time, each with its own tune. Every WINDOW and DIALOG passes its messages through here.
#pragma once

#include <windows.h>

// Acts on a list-view key-down notification (WM_NOTIFY, LVN_KEYDOWN) while Ctrl and
// Shift are held down; every other message is left alone.
void LogHotkeyFilter(UINT msg, WPARAM wparam, LPARAM lparam);
