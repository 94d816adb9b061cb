// The order document page and the delivery page: print, save as a file, or mail in the
// encrypted envelope through the send dialog.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "corvid/base/arvex.h"
#include "corvid/frame/app.h"
#include "corvid/net/email.h"
#include "corvid/os/osys.h"
#include "corvid/ui/winmisc.h"
#include "corvid/ui/winprint.h"
#include "setup/core/orderdoc.h"
#include "setup/order/orderpages.h"

using ORDERFORM::Data;

namespace {

HFONT DocumentFont;
HFONT WarningFont;

STRING ShortToday()
{
    char date[128] = "";
    GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, date, sizeof date);
    return STRING(date);
}

// "$OPERATION" of text number set to field field of the operation names.
STRING OperationText(int number, int field)
{
    STRING text = SETUP::Text(number);
    text.Replace("$OPERATION", NullGuard(SETUP::Text(3191).Token(field, "|").Buffer, "3191"), 1);
    return text;
}

STRING PrintOrder(intptr_t, HWND dialog, STRING value)
{
    if (!PrintPlainText(dialog, "ORDER", value.Buffer, value.StrLen))
        return value;
    InfoBox(dialog, ORDERFORM::ParentTitle(dialog).Buffer, OperationText(3192, 1).Buffer);
    Data.OrderDelivered = TRUE;
    return value;
}

// The whole text as it is; FALSE when the file could not be written completely. A path
// beyond the classic length limit goes through the long-path form.
BOOL WriteExactly(const char *path, const STRING &text)
{
    std::string name(path);
    BOOL absolute = name.size() > 2 && name[1] == ':' && name[2] == '\\';
    if (name.size() >= MAX_PATH - 12 && absolute)
        name = "\\\\?\\" + name;
    HANDLE f = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD n = text.IsNull() ? 0 : (DWORD)text.StrLen, written = 0;
    BOOL ok = n == 0 || (WriteFile(f, text.Buffer, n, &written, nullptr) && written == n);
    if (!CloseHandle(f))
        ok = FALSE;
    if (!ok)
        DeleteFileA(name.c_str());
    return ok;
}

STRING SaveOrder(intptr_t, HWND dialog, STRING value)
{
    STRING proposed(".\\");
    proposed.Append(Data.OrderValue("AppName")).Append("-").Append(SETUP::Text(3182)).Append(".txt");
    const char *chosen = FileDialog(dialog, SETUP::Text(3194).Buffer, proposed.Buffer, FILEDIALOG_SAVE, nullptr);
    if (!chosen)
        return value;
    STRING path(chosen);
    STRING caption = ORDERFORM::ParentTitle(dialog);
    if (WriteExactly(path.Buffer, value)) {
        LogPrintf("Order: saved to %s\n", path.Buffer);
        InfoBox(dialog, caption.Buffer, OperationText(3192, 2).Buffer);
        Data.OrderDelivered = TRUE;
    } else {
        DWORD error = GetLastError();
        LogPrintf("Order: %s not written, error %lu\n", path.Buffer, error);
        STRING text = OperationText(3193, 2);
        text.Append("\r\n\r\n").Append(path).Append("\r\n").Append(OSYS::ErrorText((int)error));
        ErrorBox(dialog, caption.Buffer, text.Buffer);
    }
    return value;
}

STRING MailOrder(intptr_t, HWND dialog, STRING value)
{
    int method = atoi(Data.OrderValue("UserPayMethod"));
    if (method >= 3 && method <= 5) {
        InfoBox(dialog, ORDERFORM::ParentTitle(dialog).Buffer, SETUP::Text(3179).Buffer);
        return value;
    }
    STRING desk = Data.DistributorValue("DistributorEmail");
    STRING subject = Data.OrderValue("AppName");
    subject.Append(" ").Append(Data.OrderValue("AppVersion")).Append(" ");
    subject.Append(NullGuard(SETUP::Text(3199).Token(1, "|").Buffer, "3199"));
    EMAIL mail(Data.OrderValue("UserEmail"), NullGuard(desk.Token(0, "|").Buffer, "DistributorEmail"), subject.Buffer,
               value.Buffer ? value.Buffer : "", NullGuard(desk.Token(1, "|").Buffer, "DistributorEmail"));
    if (!mail.Encrypt(SETUP::Text(3178).Buffer, "order.skf")) {
        ErrorBox(dialog, ORDERFORM::ParentTitle(dialog).Buffer, SETUP::Text(3187).Buffer);
        return value;
    }
    // The mail dialog's title is shared with the uninstaller's feedback mail.
    STRING title = SETUP::Text(2995).Token(0, "|");
    title.NotNull();
    title.Replace("$PROGRAM", Data.OrderValue("AppName"), 1);
    Data.OrderDelivered = mail.SendWithDialog(2090, title.Buffer) == 1;
    LogPrintf("Order: mail sent %d\n", Data.OrderDelivered);
    return value;
}

}  // namespace

int OrderDocumentPage(SETUPDIALOG *frame, WIZARDPAGE *page)
{
    Data.OrderText = BuildOrderText(Data, [](int number) { return SETUP::Text(number); },
                                    ORDERFORM::IsoToday().Buffer, ShortToday().Buffer);
    HWND view = GetDlgItem(page->hWnd, 200);
    RECT r = page->GetClientRect();
    MoveWindow(view, 0, 0, r.right - r.left, r.bottom - r.top, TRUE);
    // The document is laid out in columns: a fixed-pitch face, whichever the system has.
    HDC dc = GetDC(view);
    int height = -MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72);
    ReleaseDC(view, dc);
    DocumentFont = CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Courier New");
    SendMessageA(view, WM_SETFONT, (WPARAM)DocumentFont, FALSE);
    SendMessageA(view, EM_LIMITTEXT, 0, 0);
    SetWindowTextA(view, Data.OrderText.Buffer);
    int result = frame->RunPage(page);
    SendMessageA(view, WM_SETFONT, 0, FALSE);
    DeleteObject(DocumentFont);
    DocumentFont = nullptr;
    return result;
}

int OrderDeliveryPage(SETUPDIALOG *frame, WIZARDPAGE *page)
{
    page->AddBinding(new PUSHBINDING(106, &Data.OrderText, MailOrder, 0));
    page->AddBinding(new PUSHBINDING(107, &Data.OrderText, SaveOrder, 0));
    page->AddBinding(new PUSHBINDING(108, &Data.OrderText, PrintOrder, 0));
    HWND warning = GetDlgItem(page->hWnd, 201);
    WarningFont = nullptr;
    if (Data.PriceListExpired && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 && warning) {
        STRING text = ORDERFORM::WindowText(warning);
        text.Replace("$PROG", Data.OrderValue("AppName"), 1);
        SetWindowTextA(warning, text.Buffer);
        WarningFont = WINDOW::MakeFont("MS Sans Serif", 8, TRUE, FALSE);
        SendMessageA(warning, WM_SETFONT, (WPARAM)WarningFont, FALSE);
        ShowWindow(warning, SW_SHOW);
    }
    int result = frame->RunPage(page);
    if (WarningFont) {
        SendMessageA(warning, WM_SETFONT, 0, FALSE);
        DeleteObject(WarningFont);
        WarningFont = nullptr;
    }
    return result;
}
