// Placeholders of the shortcuts and advertising pages (skipped) and of the finish page
// (shown as it stands), until those pages land.
#include "setup/install.h"

#include "corvid/ui/wincontrols.h"

int ShortcutsPage(SETUPDIALOG *, WIZARDPAGE *) { return WIZARD_SKIP; }
int AdvertisingPage(SETUPDIALOG *, WIZARDPAGE *) { return WIZARD_SKIP; }
int FinishPage(SETUPDIALOG *frame, WIZARDPAGE *page)
{
    STRING subtitle = CONTROL(frame->hWnd, 10783).GetText();
    subtitle.Replace("$PROG", SETUP::ConfigValue("AppName").Buffer, 1);
    SetDlgItemTextA(frame->hWnd, 10783, subtitle.Buffer);
    SetDlgItemTextA(page->hWnd, 281, SETUP::ConfigValue("FinishMsg").Buffer);
    return frame->RunPage(page);
}
