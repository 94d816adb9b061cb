// The wizard engine: one frame (template 10702) with a white header, a page area and
// Back / Next / Cancel, walking a table of steps. It knows nothing of what the pages do.
#pragma once
#include "corvid/ui/datadialogs.h"
#include "setup/shared/setup.h"

#define WIZARD_BACK 10780
#define WIZARD_NEXT 10781
#define WIZARD_CANCEL 0
// A page routine's result that repeats the previous navigation (a skipped page).
#define WIZARD_SKIP (-1)
// Sent to the frame with a control number: that control of the frame gets the focus.
#define WMU_SETFOCUS 1033

class SETUPDIALOG;
class WIZARDPAGE;

// Runs the page through SETUPDIALOG::RunPage and returns the navigation result.
typedef int (*PAGEROUTINE)(SETUPDIALOG *frame, WIZARDPAGE *page);

struct WIZARDSTEP {
    int IdStep;        // never 0 for a live step
    int TitleText;     // header line 1
    int SubtitleText;  // header line 2
    int PageDialog;    // template of the page
    int PageParam;     // kept in the page's Param
    PAGEROUTINE Routine;
    int HookExtra;     // the hook's last argument at stage 4
};

// A page's own commands (other than bound push buttons) go to this handler; the page
// never ends itself, only the frame's buttons end it.
typedef void (*PAGECOMMAND)(WIZARDPAGE *page, int id, int notification, HWND control);

class WIZARDPAGE : public DATADIALOG {
public:
    SETUPDIALOG *Frame;
    int Param;
    PAGECOMMAND OnCommand;
    intptr_t UserData;
    WIZARDPAGE(int templ, SETUPDIALOG *frame, int param);
    BOOL DialogProc(UINT msg, WPARAM wparam, LPARAM lparam) override;
};

class SETUPDIALOG : public DIALOG {
public:
    WIZARDPAGE *pSubDlg;
    STRING CancelQuestion;
    STRING Caption;
    int SubtitleFontSize;
    HFONT hTitleFont;
    HFONT hSubtitleFont;
    HBRUSH hWhiteBrush;
    HFONT hFullTitleFont;
    WINDOW *Lines[2];
    // The current page covers the header band (a finish page).
    BOOL FullPage;
    NEWSETUPHOOKPROC Hook;

    // Creates the frame from template 10702, hidden until the first page runs.
    SETUPDIALOG(const char *caption, const char *cancelquestion, int subtitlefontsize);
    ~SETUPDIALOG() override;
    // 1 when the user closed the last page, 0 when the user gave up.
    int Run(const WIZARDSTEP *steps, int laststep);
    // The modal run of the current page: values into the controls, the frame shown, the
    // messages until a button ends the page, values back. Returns the ending value.
    int RunPage(WIZARDPAGE *page);
    HWND Control(int id) const { return GetDlgItem(hWnd, id); }
    // Draws the page as a finish page: no header band, the page white over the whole frame
    // above the buttons' line, its picture 2070 as a band down the left edge, and the
    // step's title and subtitle (as the page routine left them in the header) in the
    // page's controls 282 (bold) and 283. The next step brings the header back.
    void ShowFullPage(WIZARDPAGE *page);
    HBRUSH WhiteBrush();
    BOOL DialogProc(UINT msg, WPARAM wparam, LPARAM lparam) override;

private:
    BOOL Quit;
    BOOL PageEnded;
    int PageResult;
    void MakeLines();
    void SetFonts();
    void ShowHeader(BOOL show);
    BOOL ShowStep(const WIZARDSTEP &step, BOOL first, BOOL last);
    void FocusFirstControl(HWND page);
};
