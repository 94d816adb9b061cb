// The last three pages: shortcuts (Start-menu and desktop entries, recorded for the
// uninstaller), the optional advertisement, and the closing page.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <cstdlib>

#include "corvid/base/arvex.h"
#include "corvid/os/osys.h"
#include "corvid/os/osysfile.h"
#include "corvid/ui/windows.h"
#include "corvid/ui/winmisc.h"
#include "setup/core/installinfo.h"
#include "setup/core/setupcfg.h"
#include "setup/core/startmenu.h"
#include "setup/install/install.h"
#include "setup/install/installrun.h"
#include "setup/install/shelllinks.h"
#include "setup/registration/registration.h"

namespace {

#define ID_USERMENU 221
#define ID_ALLUSERSMENU 222
#define ID_NOMENU 223
#define ID_DESKTOP 241

BOOL Checked(WIZARDPAGE *page, int id) { return IsDlgButtonChecked(page->hWnd, id) == BST_CHECKED; }

void SetCheck(WIZARDPAGE *page, int id, BOOL on) { CheckDlgButton(page->hWnd, id, on ? BST_CHECKED : BST_UNCHECKED); }

STRING ControlText(HWND window, int id)
{
    char buf[1024];
    buf[0] = 0;
    GetDlgItemTextA(window, id, buf, sizeof(buf));
    return STRING(buf);
}

void ReplaceInControl(HWND window, int id, const char *from, const STRING &to)
{
    STRING text = ControlText(window, id);
    text.Replace(from, to.Buffer ? to.Buffer : "", 1);
    SetDlgItemTextA(window, id, text.Buffer);
}

}  // namespace

int ShortcutsPage(SETUPDIALOG *frame, WIZARDPAGE *page)
{
    STRING opts = SETUP::ConfigValue("StartmenuOpts");
    int desktopicon = SETUP::ConfigNumber("DesktopIcon", "1");
    int desktopmode = FindDesktopOffer(opts).IsNull() ? 0 : desktopicon;
    STRING allusers = INSTALLRUN::ProgramsFolder(10);
    BOOL repair = StrICmp(SETUP::InstallChoice.Buffer, "1", 1) == 0;

    SetCheck(page, ID_USERMENU, !repair);
    SetCheck(page, ID_ALLUSERSMENU, FALSE);
    SetCheck(page, ID_NOMENU, repair);
    ShowWindow(GetDlgItem(page->hWnd, ID_DESKTOP), desktopmode != 0 ? SW_SHOW : SW_HIDE);
    SetCheck(page, ID_DESKTOP, desktopmode >= 2 && !repair);
    // A per-user product puts nothing into the menu of all users.
    BOOL allusable = !REGISTRATION::PerUser() && INSTALLRUN::FolderUsable(allusers);
    if (!allusable)
        EnableWindow(GetDlgItem(page->hWnd, ID_ALLUSERSMENU), FALSE);

    int result = frame->RunPage(page);
    if (result != WIZARD_NEXT)
        return result;

    BOOL common = allusable && Checked(page, ID_ALLUSERSMENU);
    SHORTCUTCHOICE c = INSTALLRUN::ShortcutChoice(!Checked(page, ID_NOMENU), common,
                                                   desktopmode != 0 && Checked(page, ID_DESKTOP));
    INSTALLRUN::MakeShortcuts(c);
    return result;
}

int AdvertisingPage(SETUPDIALOG *frame, WIZARDPAGE *page)
{
    STRING file = SETUP::ConfigValue("Advertise", "");
    STRINGARRAY ad;
    if (file.StrLen == 0 || !ad.LoadFile(file.Buffer))
        return WIZARD_NEXT;
    SETUPCFG::ApplyLanguageVariants(ad, SETUP::Text(2980).Buffer);
    STRING url = ConfigValue(ad, "Url");
    STRING teaser1 = ConfigValue(ad, "Teaser1");
    STRING teaser2 = ConfigValue(ad, "Teaser2");
    STRING product = ConfigValue(ad, "Product");
    STRING description = ConfigValue(ad, "Description");
    STRING appname = SETUP::ConfigValue("AppName");

    ReplaceInControl(frame->hWnd, 10782, "$PROG", appname);
    ReplaceInControl(frame->hWnd, 10783, "$PROG", product);
    if (teaser1.StrLen > 0)
        SetDlgItemTextA(page->hWnd, 280, teaser1.Buffer);
    else
        ReplaceInControl(page->hWnd, 280, "$PROG", appname);
    if (teaser2.StrLen > 0)
        SetDlgItemTextA(page->hWnd, 281, teaser2.Buffer);
    else
        ReplaceInControl(page->hWnd, 281, "$PROG", product);
    SetDlgItemTextA(page->hWnd, 201, description.Buffer);
    SetDlgItemTextA(page->hWnd, 101, url.Buffer);

    struct {
        int Id;
        int Points;
        BOOL Bold;
        HFONT Old, New;
    } fonts[] = {{280, 12, TRUE, nullptr, nullptr}, {281, 9, TRUE, nullptr, nullptr}, {201, 8, FALSE, nullptr, nullptr}};
    for (auto &f : fonts) {
        HWND c = GetDlgItem(page->hWnd, f.Id);
        f.Old = (HFONT)SendMessageA(c, WM_GETFONT, 0, 0);
        f.New = WINDOW::MakeFont("Arial", f.Points, f.Bold, FALSE);
        SendMessageA(c, WM_SETFONT, (WPARAM)f.New, TRUE);
    }
    page->AddBinding(new PUSHBINDING(101, &url, OpenDocumentAction, 0));

    int result = frame->RunPage(page);
    for (auto &f : fonts) {
        SendMessageA(GetDlgItem(page->hWnd, f.Id), WM_SETFONT, (WPARAM)f.Old, FALSE);
        if (f.New)
            DeleteObject(f.New);
    }
    return result;
}

int FinishPage(SETUPDIALOG *frame, WIZARDPAGE *page)
{
    // Pure red in the picture takes the colour of the page behind it.
    COLORMAP red = {RGB(255, 0, 0), GetSysColor(COLOR_BTNFACE)};
    HBITMAP picture = CreateMappedBitmap(GetModuleHandleA(nullptr), 2070, 0, &red, 1);
    ARVEX_ASSERT(picture!=NULL, NULL);
    HBITMAP old = (HBITMAP)SendDlgItemMessageA(page->hWnd, 2070, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)picture);
    if (old && old != picture)
        DeleteObject(old);

    ReplaceInControl(frame->hWnd, 10783, "$PROG", SETUP::ConfigValue("AppName"));
    SetDlgItemTextA(page->hWnd, 281, SETUP::ConfigValue("FinishMsg").Buffer);
    int result = frame->RunPage(page);

    SendDlgItemMessageA(page->hWnd, 2070, STM_SETIMAGE, IMAGE_BITMAP, 0);
    if (picture)
        DeleteObject(picture);
    return result;
}
