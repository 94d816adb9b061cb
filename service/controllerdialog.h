// The controller dialog (dialog 100): service state, and buttons for the four commands.
#pragma once

#include "corvid/ui/windows.h"

class ControllerDialog : public DIALOG {
public:
    // notice: the start notice standing beside the dialog, or null.
    explicit ControllerDialog(HWND notice);

    BOOL DialogProc(UINT msg, WPARAM wparam, LPARAM lparam) override;

private:
    HWND Notice;

    void RefreshStatus();
    void RunCommand(int id);
    void SetResultLine(const char *text);
};

// Shows the start notice and runs the dialog until it is closed.
void RunControllerDialog();
