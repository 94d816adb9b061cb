// Sending a message that acts on another process's window, the way a user's action does.
#pragma once

#include <windows.h>

enum class Delivered {
    Done,      // the target handled the message and returned
    Modal,     // the target went into a modal loop (a message box or dialog) while handling it
    Gone,      // the window went away while handling it
    TimedOut,  // none of these within the time-out: the target looks hung
};

// Sends msg from a helper thread and returns once the target has handled it, or as soon
// as the target opens a modal window while handling it, which would block a plain
// SendMessage until someone closes that window.
Delivered Deliver(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, DWORD timeoutMs);
