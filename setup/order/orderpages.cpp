// The order form's pages before the document: welcome, distributor, products, amounts,
// address, payment, comment, and the finish page.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "corvid/base/arvex.h"
#include "corvid/frame/app.h"
#include "corvid/ui/wincontrols.h"
#include "corvid/ui/winmisc.h"
#include "setup/order/orderpages.h"
#include "setup/core/articles.h"

namespace ORDERFORM {
ORDERDATA Data;

STRING Suffix() { return SETUP::Text(2980); }

STRING IsoToday()
{
    SYSTEMTIME t;
    GetLocalTime(&t);
    STRING s;
    s.Format("%04d-%02d-%02d", t.wYear, t.wMonth, t.wDay);
    return s;
}

STRING TextWithApp(int number, const char *placeholder)
{
    return ARTICLES::ReplaceName(SETUP::Text(number), placeholder, Data.OrderValue("AppName"));
}

STRING WindowText(HWND window)
{
    STRING s("");
    int n = window ? GetWindowTextLengthA(window) : 0;
    if (n > 0) {
        std::string buffer(n + 1, '\0');
        GetWindowTextA(window, &buffer[0], n + 1);
        s = buffer.c_str();
    }
    return s;
}

STRING ParentTitle(HWND window)
{
    HWND parent = GetParent(window);
    return WindowText(parent ? parent : window);
}

HWND NoteControl(SETUPDIALOG *frame, WIZARDPAGE *page)
{
    HWND note = frame->Control(202);
    return note ? note : GetDlgItem(page->hWnd, 279);
}

void OpenWebAddress(HWND owner, const char *address)
{
    if (StrICmp(address, "http://", 7) != 0 && StrICmp(address, "https://", 8) != 0) {
        if (address && *address)
            LogPrintf("Order: %s is no web address, not opened\n", address);
        return;
    }
    char dir[MAX_PATH + 1] = "";
    GetCurrentDirectoryA(sizeof dir, dir);
    ShellExecuteA(owner, "open", address, nullptr, dir, SW_SHOWNORMAL);
}
}  // namespace ORDERFORM

using ORDERFORM::Data;

namespace {

// The maker's price list, opened when the distributors' prices have expired.
const char DefaultPriceListAddress[] = "https://www.arvex.example/preise.html";

STRING ChosenDistributor;
HFONT WelcomeFont;

void AppendText(HWND window, const char *text)
{
    STRING s = ORDERFORM::WindowText(window);
    s.Append(text);
    SetWindowTextA(window, s.Buffer);
}

// " (" price note " " currency ")" after the ordering note.
void AppendPriceNote(SETUPDIALOG *frame, WIZARDPAGE *page)
{
    STRING note(" (");
    note.Append(SETUP::Text(3197)).Append(" ").Append(Data.DistributorValue("Currency")).Append(")");
    if (HWND c = ORDERFORM::NoteControl(frame, page))
        AppendText(c, note.Buffer);
}

RECT PageRect(HWND page, int id)
{
    RECT r = {0, 0, 0, 0};
    if (HWND c = GetDlgItem(page, id)) {
        GetWindowRect(c, &r);
        MapWindowPoints(HWND_DESKTOP, page, (POINT *)&r, 2);
    }
    return r;
}

// An amount in the page's language ("45,00" where the decimal separator is a comma).
STRING Shown(const STRING &amount) { return AmountForDisplay(amount, SETUP::Text(3310).Buffer); }

// The payment page's groups: each method shows its own fields only.
const int CardFields[] = {290, 281, 201, 282, 202};
const int TransferFields[] = {285, 280};
const int DebitFields[] = {291, 283, 203, 284, 204};
const int NoteFields[] = {286};

void ShowPaymentFields(HWND page, int method)
{
    struct {
        const int *Ids;
        int Count;
        BOOL Shown;
    } groups[] = {{CardFields, 5, method == 0 || method == 1},
                  {TransferFields, 2, method == 2},
                  {DebitFields, 5, method == 4},
                  {NoteFields, 1, method == 3 || method == 5}};
    for (const auto &g : groups)
        for (int i = 0; i < g.Count; i++) {
            HWND c = GetDlgItem(page, g.Ids[i]);
            EnableWindow(c, g.Shown);
            ShowWindow(c, g.Shown ? SW_SHOW : SW_HIDE);
        }
}

void PaymentCommand(WIZARDPAGE *page, int id, int notification, HWND)
{
    if (notification == BN_CLICKED && id >= 220 && id <= 225)
        ShowPaymentFields(page->hWnd, id - 220);
}

// The input masks stand in the empty fields as grey cue banners, never as text.
void SetMasks(HWND page)
{
    STRING masks = SETUP::Text(3309);
    for (int i = 0; i < 4; i++) {
        STRING mask = masks.Token(i, "|", TOKEN_NOTNULL);
        wchar_t wide[128] = L"";
        MultiByteToWideChar(CP_ACP, 0, mask.Buffer, -1, wide, 128);
        SendDlgItemMessageW(page, 201 + i, EM_SETCUEBANNER, TRUE, (LPARAM)wide);
    }
}

STRING OpenOrderPageAction(intptr_t, HWND dialog, STRING value)
{
    ORDERFORM::OpenWebAddress(dialog, Data.DistributorValue("OrderURL"));
    return value;
}

}  // namespace

int OrderWelcomePage(SETUPDIALOG *frame, WIZARDPAGE *page)
{
    AppendText(frame->Control(10782), Data.OrderValue("AppName"));
    STRING welcome = Data.OrderValue("WelcomeMsg");
    SetDlgItemTextA(frame->hWnd, 10783, NullGuard(welcome.Token(0, "\r\n").Buffer, "WelcomeMsg"));

    STRING iconvalue = Data.OrderValue("IdIcon");
    int icon = iconvalue.StrLen > 0 ? atoi(iconvalue.Buffer) : 3;
    if (HICON h = LoadIconA((HINSTANCE)App.hInstance, MAKEINTRESOURCEA(icon)))
        SendDlgItemMessageA(frame->hWnd, 10793, STM_SETICON, (WPARAM)h, 0);

    STRING intro = ORDERFORM::TextWithApp(3287, "$PROG");
    intro.Append("\r\n\r\n").Append(ORDERFORM::TextWithApp(3288, "$PROGRAM"));
    SetDlgItemTextA(page->hWnd, 280, intro.Buffer);

    HWND hint = GetDlgItem(page->hWnd, 202);
    STRING more = SETUP::Text(3289);
    more.Append(SETUP::Text(3290));
    if (hint) {
        AppendText(hint, more.Buffer);
        WelcomeFont = WINDOW::MakeFont("Arial", 8, TRUE, FALSE);
        SendMessageA(hint, WM_SETFONT, (WPARAM)WelcomeFont, TRUE);
    }
    int result = frame->RunPage(page);
    if (hint)
        SendMessageA(hint, WM_SETFONT, 0, FALSE);
    if (WelcomeFont)
        DeleteObject(WelcomeFont);
    WelcomeFont = nullptr;
    return result;
}

int OrderDistributorPage(SETUPDIALOG *frame, WIZARDPAGE *page)
{
    STRING *current = Data.Order.Get("DefaultDistributor");
    if (current->IsNull())
        *current = "";
    LISTCONTROL list(page->hWnd, 401);
    ChosenDistributor = "";
    int n = Data.DistributorCount();
    for (int i = 0; i < n; i++) {
        STRING name = Data.DistributorName(i);
        int item = list.AddString(NullGuard(name.Buffer, "Distributor"));
        if (StrICmp(Data.DistributorFile(i).Buffer, current->Buffer, 1) == 0) {
            list.SetSelection(item, TRUE);
            ChosenDistributor = name;
        }
    }
    if (n < 2) {
        Data.SelectDistributor(ChosenDistributor.Buffer, ORDERFORM::Suffix().Buffer);
        return WIZARD_SKIP;
    }
    page->AddBinding(new LISTBINDING(401, &ChosenDistributor));
    int result = frame->RunPage(page);
    if (result != WIZARD_CANCEL)
        Data.SelectDistributor(ChosenDistributor.Buffer, ORDERFORM::Suffix().Buffer);
    LogPrintf("Order: distributor %s\n", Data.OrderValue("DefaultDistributor"));
    return result;
}

int OrderDetailsPage(SETUPDIALOG *frame, WIZARDPAGE *page)
{
    SetDlgItemTextA(page->hWnd, 200, Data.DistributorValue("Distributor"));
    page->AddBinding(new PUSHBINDING(101, &Data.OrderText, OpenOrderPageAction, 0));
    STRING url;
    for (int i = 0; i < Data.Distributor.Keys.Count(); i++)
        if (StrICmp(Data.Distributor.Keys.ppItems[i]->Buffer, "OrderURL", 1) == 0)
            url = *Data.Distributor.Values.ppItems[i];
    if (url.IsNull() || url.StrLen == 0) {
        HWND button = GetDlgItem(page->hWnd, 101);
        HWND text = GetDlgItem(page->hWnd, 200);
        RECT b, t;
        GetWindowRect(button, &b);
        GetWindowRect(text, &t);
        MapWindowPoints(HWND_DESKTOP, page->hWnd, (POINT *)&b, 2);
        MapWindowPoints(HWND_DESKTOP, page->hWnd, (POINT *)&t, 2);
        ShowWindow(button, SW_HIDE);
        MoveWindow(text, t.left, t.top, t.right - t.left, b.bottom - t.top, TRUE);
    }
    return frame->RunPage(page);
}

int OrderProductsPage(SETUPDIALOG *frame, WIZARDPAGE *page)
{
    AppendPriceNote(frame, page);
    STRING currency(" (");
    currency.Append(Data.DistributorValue("Currency")).Append(")");
    if (HWND header = GetDlgItem(page->hWnd, 289))
        AppendText(header, currency.Buffer);

    Data.PrepareProductLines();
    // The lines on offer move up into the places of those that are not: no gaps.
    const int bases[] = {280, 290, 200};
    RECT places[ORDER_LINES][3];
    for (int n = 0; n < ORDER_LINES; n++)
        for (int k = 0; k < 3; k++)
            places[n][k] = PageRect(page->hWnd, bases[k] + n);
    int row = 0;
    for (int n = 0; n < ORDER_LINES; n++) {
        if (Data.LineOffered(n)) {
            for (int k = 0; k < 3 && row != n; k++) {
                const RECT &r = places[row][k];
                MoveWindow(GetDlgItem(page->hWnd, bases[k] + n), r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
            }
            row++;
            SetDlgItemTextA(page->hWnd, 280 + n, Data.DistributorValue(OrderLineKey("Prod", n).Buffer));
            SetDlgItemTextA(page->hWnd, 290 + n, NullGuard(Shown(Data.UnitPriceText(n)).Buffer, "Price"));
            page->AddBinding(new SPINBINDING(200 + n, Data.Order.Get(OrderLineKey("Amt", n).Buffer), 0, 999));
        } else {
            for (int base : {280, 290, 200})
                ShowWindow(GetDlgItem(page->hWnd, base + n), SW_HIDE);
        }
    }

    if (Data.PriceListExpired) {
        STRING text = SETUP::Text(3185);
        text.Append(SETUP::Text(3186));
        text = ARTICLES::ReplaceName(text, "$PROG", Data.OrderValue("AppName"));
        InfoBox(nullptr, frame->GetText().Buffer, text.Buffer);
        STRING address = Data.OrderValue("PriceListURL");
        if (address.StrLen == 0)
            address = DefaultPriceListAddress;
        if (App.Language == 7)
            address.Replace(".html", ".htm", 1);
        ORDERFORM::OpenWebAddress(frame->hWnd, address.Buffer);
    }

    int result = frame->RunPage(page);
    if (result != WIZARD_CANCEL) {
        HWND owner = frame->hWnd;
        STRING caption = frame->GetText();
        int correct = Data.CheckRules(
            ORDERFORM::IsoToday().Buffer, [](int number) { return SETUP::Text(number); },
            [owner, &caption](const STRING &question) {
                return AskYesNo(owner, caption.Buffer, question.Buffer) ? 1 : 0;
            });
        if (correct == 1)
            return 103;
    }
    Data.ComputeTotals();
    return result;
}

int OrderAmountsPage(SETUPDIALOG *frame, WIZARDPAGE *page)
{
    AppendPriceNote(frame, page);
    const STRING *amounts[] = {&Data.SubTotalText, &Data.ShippingText, &Data.TotalText};
    for (int i = 0; i < 3; i++) {
        STRING s = Shown(*amounts[i]);
        s.NotNull();
        s.Append(" ").Append(Data.DistributorValue("Currency"));
        SetDlgItemTextA(page->hWnd, 280 + i, s.Buffer);
    }
    page->AddBinding(new EDITBINDING(201, Data.Order.Get("UserLicense"), 80));
    return frame->RunPage(page);
}

int OrderAddressPage(SETUPDIALOG *frame, WIZARDPAGE *page)
{
    static const char *const keys[] = {"UserName", "UserAddress1", "UserAddress2", "UserCity",
                                       "UserCountry", "UserPhone", "UserFax", "UserEmail"};
    for (int i = 0; i < 8; i++)
        page->AddBinding(new EDITBINDING(201 + i, Data.Order.Get(keys[i]), i == 7 ? 80 : 60));
    return frame->RunPage(page);
}

int OrderPaymentPage(SETUPDIALOG *frame, WIZARDPAGE *page)
{
    STRING *method = Data.Order.Get("UserPayMethod");
    for (int i = 0; i < 6; i++)
        page->AddBinding(new RADIOBINDING(220 + i, method, i));
    static const char *const keys[] = {"UserPayCreditcard", "UserPayExp", "UserPayAccount", "UserPayBank"};
    STRINGARRAY masks;
    SetOrderDefaults(masks);
    for (int i = 0; i < 4; i++) {
        STRING *value = Data.Order.Get(keys[i]);
        // A field still holding its mask is empty: the mask shows as a cue banner.
        const STRING *mask = masks.HasKey(keys[i]) ? masks.Get(keys[i]) : nullptr;
        if (mask && !value->IsNull() && mask->StrLen > 0 && strcmp(value->Buffer, mask->Buffer) == 0)
            *value = "";
        page->AddBinding(new EDITBINDING(201 + i, value, 64));
    }
    SetMasks(page->hWnd);

    for (const char *key : {"BankEinzug", "DistributorBank"}) {
        STRING *v = Data.Distributor.Get(key);
        if (v->IsNull())
            *v = "";
    }
    STRING bank = Data.DistributorValue("DistributorBank");
    SetDlgItemTextA(page->hWnd, 280, bank.Buffer);
    EnableWindow(GetDlgItem(page->hWnd, 222), bank.StrLen > 0);
    int show = atoi(Data.DistributorValue("BankEinzug")) == 1 ? SW_SHOW : SW_HIDE;
    ShowWindow(GetDlgItem(page->hWnd, 224), show);
    ShowPaymentFields(page->hWnd, atoi(NullGuard(method->Buffer, "UserPayMethod")));
    page->OnCommand = PaymentCommand;

    int result = frame->RunPage(page);
    if (result != WIZARD_CANCEL && atoi(method->Buffer ? method->Buffer : "0") == 2) {
        STRING text = SETUP::Text(3183);
        text.Append("\r").Append(bank);
        InfoBox(frame->hWnd, ORDERFORM::ParentTitle(frame->hWnd).Buffer, text.Buffer);
    }
    return result;
}

int OrderCommentPage(SETUPDIALOG *frame, WIZARDPAGE *page)
{
    HWND edit = GetDlgItem(page->hWnd, 200);
    // The whole page: the document's comment gets the room it needs.
    RECT r = page->GetClientRect();
    MoveWindow(edit, 0, 0, r.right - r.left, r.bottom - r.top, TRUE);
    STRING *comment = Data.Order.Get("UserComment");
    if (comment->IsNull())
        *comment = "";
    page->AddBinding(new EDITBINDING(200, comment, 2048));
    SetWindowLongA(edit, GWL_STYLE, GetWindowLongA(edit, GWL_STYLE) | ES_WANTRETURN);
    int result = frame->RunPage(page);
    if (result == WIZARD_CANCEL)
        return WIZARD_CANCEL;
    *comment = RewrapComment(*comment);
    return result;
}

int OrderFinishPage(SETUPDIALOG *frame, WIZARDPAGE *page)
{
    COLORMAP red = {RGB(255, 0, 0), GetSysColor(COLOR_BTNFACE)};
    HBITMAP picture = CreateMappedBitmap((HINSTANCE)App.hInstance, 2070, 0, &red, 1);
    if (picture)
        SendDlgItemMessageA(page->hWnd, 2070, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)picture);
    if (!Data.OrderDelivered) {
        if (HWND c = ORDERFORM::NoteControl(frame, page))
            SetWindowTextA(c, "");
        // Nothing went out: the page does not call the order complete.
        SetDlgItemTextA(frame->hWnd, 10783, SETUP::Text(3308).Buffer);
    }
    frame->ShowFullPage(page);
    int result = frame->RunPage(page);
    if (picture)
        DeleteObject(picture);
    return result;
}
