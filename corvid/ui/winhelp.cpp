// Context help: the companion list of context numbers and the WinHelp engine.
#include "corvid/ui/winhelp.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corvid/base/arvex.h"
#include "corvid/ui/windows.h"

HELPFILE HelpFile;

// Built before main runs: no string block is taken here.
HELPFILE::HELPFILE() : hOwner(nullptr), DefaultContext(-1), NumHelpIds(0)
{
    for (int &id : HelpIds)
        id = -1;
}

HELPFILE::~HELPFILE()
{
    if (File.Buffer && File.StrLen > 0)
        WinHelpA(hOwner, File.Buffer, HELP_QUIT, 0);
    File.Free();
}

static FILE *OpenCompanion(const STRING &name, const char *ext)
{
    if (name.StrLen < 3)
        return nullptr;
    STRING path = name.Left(name.StrLen - 3);
    path.Append(ext);
    return fopen(path.Buffer, "r");
}

void HELPFILE::SetFile(const char *name)
{
    File = name ? name : "";
    WINDOW::HelpHandler = ShowContextHelp;
    NumHelpIds = 0;
    for (int &id : HelpIds)
        id = -1;

    FILE *fhelpcnt = OpenCompanion(File, "ids");
    if (!fhelpcnt)
        fhelpcnt = OpenCompanion(File, "cnt");
    ARVEX_ASSERT(fhelpcnt!=NULL, File.Buffer);
    if (!fhelpcnt)
        return;
    char line[1024];
    while (fgets(line, sizeof line, fhelpcnt)) {
        const char *eq = strchr(line, '=');
        if (!eq)
            continue;
        if (!(this->NumHelpIds<ARRAYMAX(this->HelpIds))) {
            ARVEX_ASSERT(this->NumHelpIds<ARRAYMAX(this->HelpIds), File.Buffer);
            break;
        }
        HelpIds[NumHelpIds++] = atoi(eq + 1);
    }
    fclose(fhelpcnt);
}

void HELPFILE::SetDefaultContext(int context) { DefaultContext = context; }

BOOL HELPFILE::IsAvailable() const { return File.Buffer && File.StrLen > 0 && NumHelpIds > 0; }

BOOL HELPFILE::HasContext(int context) const
{
    for (int i = 0; i < NumHelpIds; i++)
        if (HelpIds[i] == context)
            return TRUE;
    return FALSE;
}

BOOL HELPFILE::ShowContext(int context)
{
    if (!IsAvailable() || !HasContext(context))
        return FALSE;
    WinHelpA(hOwner, File.Buffer, HELP_CONTEXT, (ULONG_PTR)context);
    return TRUE;
}

BOOL HELPFILE::ShowForWindow(HWND hwnd)
{
    for (HWND h = hwnd; h; h = ::GetParent(h))
        if (ShowContext(WINDOW(h).Id))
            return TRUE;
    return FALSE;
}

BOOL ShowContextHelp(HWND focus, WINDOW *window)
{
    if (!HelpFile.IsAvailable())
        return FALSE;
    if (focus && HelpFile.ShowForWindow(focus))
        return TRUE;
    if (window && HelpFile.ShowContext(window->Id))
        return TRUE;
    if (window && HelpFile.ShowForWindow(window->hWnd))
        return TRUE;
    if (HelpFile.DefaultContext != -1)
        HelpFile.ShowContext(HelpFile.DefaultContext);
    return TRUE;
}
