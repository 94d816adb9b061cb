// PRINTER: text to a printer device context, page by page.
#include "corvid/ui/winprint.h"

#include <windows.h>
#include <commdlg.h>

#include <cstring>

#include "corvid/base/arvex.h"

// Reports a missing device context (the report lets the program go on); TRUE when there
// is one to work on.
#define HAVE_DC(info) (ARVEX_ASSERT(this->hDC, info), this->hDC != nullptr)

PRINTER::PRINTER()
    : Left(0), Top(0), Right(0), Bottom(0), hFont(nullptr), CellWidth(0), CellHeight(0), X(0), Y(0), hDC(nullptr),
      FirstPage(FALSE), RawLineFeed(FALSE)
{
}

PRINTER::~PRINTER()
{
    if (hDC)
        DeleteDC(hDC);
    if (hFont)
        DeleteObject(hFont);
}

BOOL PRINTER::ChoosePrinter(HWND owner, int *from, int *to, int current, int *copies, BOOL usedefault)
{
    ARVEX_ASSERT(!this->hDC, "ChoosePrinter");
    ARVEX_ASSERT(!this->hFont, "ChoosePrinter");

    PRINTDLGA pd;
    memset(&pd, 0, sizeof pd);
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = owner;
    pd.Flags = PD_RETURNDC;
    if (usedefault)
        pd.Flags |= PD_RETURNDEFAULT;
    if (from && to) {
        pd.nMinPage = pd.nFromPage = (WORD)*from;
        pd.nMaxPage = pd.nToPage = (WORD)*to;
    } else {
        pd.Flags |= PD_NOPAGENUMS;
    }
    // Without a current page the selection option could not be honoured.
    if (current == -1)
        pd.Flags |= PD_NOSELECTION;
    pd.nCopies = (WORD)(copies ? *copies : 1);

    BOOL ok = PrintDlgA(&pd);
    if (pd.hDevMode)
        GlobalFree(pd.hDevMode);
    if (pd.hDevNames)
        GlobalFree(pd.hDevNames);
    if (!ok || !pd.hDC)
        return FALSE;

    if (pd.Flags & PD_SELECTION) {
        ARVEX_ASSERT(current != -1, "ChoosePrinter");
        if (from)
            *from = current;
        if (to)
            *to = current;
    } else if (from && to) {
        *from = pd.nFromPage;
        *to = pd.nToPage;
    }
    if (copies)
        *copies = pd.nCopies;
    hDC = pd.hDC;
    FirstPage = TRUE;
    return TRUE;
}

void PRINTER::SetMargins(int left, int top, int right, int bottom)
{
    if (!HAVE_DC("SetMargins"))
        return;
    int dpix = GetDeviceCaps(hDC, LOGPIXELSX);
    int dpiy = GetDeviceCaps(hDC, LOGPIXELSY);
    Left = MillimetresToDots(left, dpix);
    Top = MillimetresToDots(top, dpiy);
    Right = GetDeviceCaps(hDC, HORZRES) - MillimetresToDots(right, dpix);
    Bottom = GetDeviceCaps(hDC, VERTRES) - MillimetresToDots(bottom, dpiy);
}

void PRINTER::SetFont(const char *face, int points, BOOL bold, BOOL italic)
{
    if (!HAVE_DC(face))
        return;
    char name[32];
    lstrcpynA(name, face ? face : "", sizeof name);
    // The system's character set: in Western ANSI a Hungarian "ő" would print as "õ".
    HFONT font = CreateFontA(points * GetDeviceCaps(hDC, LOGPIXELSY) / 72, 0, 0, 0, bold ? 700 : 400, italic ? 1 : 0,
                             0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             FIXED_PITCH | FF_MODERN, name);
    HFONT old = hFont;
    hFont = font;
    ARVEX_ASSERT(this->hFont, name);
    if (hFont)
        SelectObject(hDC, hFont);
    if (old && old != hFont)
        DeleteObject(old);
}

void PRINTER::StartDocument(const char *name, BOOL rawlinefeed)
{
    if (!HAVE_DC(name))
        return;
    RawLineFeed = rawlinefeed;
    DOCINFOA di;
    memset(&di, 0, sizeof di);
    di.cbSize = sizeof di;
    di.lpszDocName = name;
    StartDocA(hDC, &di);
}

void PRINTER::NewPage()
{
    if (!HAVE_DC("NewPage"))
        return;
    if (!FirstPage)
        EndPage(hDC);
    StartPage(hDC);
    SetMapMode(hDC, MM_TEXT);
    SetTextColor(hDC, RGB(0, 0, 0));
    SetBkMode(hDC, TRANSPARENT);
    SetTextAlign(hDC, TA_BASELINE | TA_UPDATECP);
    if (hFont) {
        HGDIOBJ before = SelectObject(hDC, hFont);
        if (before && before != hFont)
            DeleteObject(before);
    }
    SIZE cell;
    if (GetTextExtentPoint32A(hDC, "X", 1, &cell)) {
        CellWidth = cell.cx;
        CellHeight = cell.cy;
    }
    X = Left;
    Y = Top;
    MoveToEx(hDC, X, Y, nullptr);
    FirstPage = FALSE;
}

void PRINTER::Print(const char *text, int length)
{
    if (!HAVE_DC("Print") || !text)
        return;
    if (length < 0)
        length = (int)strlen(text);
    const unsigned char *p = (const unsigned char *)text;
    const unsigned char *end = p + length;
    while (p < end) {
        if (*p >= 32) {
            const unsigned char *run = p;
            while (p < end && *p >= 32)
                p++;
            MoveToEx(hDC, X, Y, nullptr);
            TextOutA(hDC, 0, 0, (const char *)run, (int)(p - run));
            POINT pos;
            if (GetCurrentPositionEx(hDC, &pos))
                X = pos.x;
        } else {
            switch (*p) {
            case 8:
                if (X > Left + CellWidth)
                    X -= CellWidth;
                break;
            case 9:
                // Without a measured cell (no page started yet) a tab cannot move.
                if (CellWidth > 0)
                    X = Left + ((X - Left) / (8 * CellWidth) + 1) * 8 * CellWidth;
                break;
            case 10:
                Y += CellHeight;
                if (!RawLineFeed)
                    X = Left;
                break;
            case 13:
                X = Left;
                break;
            case 12:
                NewPage();
                break;
            }
            p++;
        }
        if (Y >= Bottom)
            NewPage();
    }
    MoveToEx(hDC, X, Y, nullptr);
}

void PRINTER::EndDocument()
{
    if (!HAVE_DC("EndDocument"))
        return;
    EndPage(hDC);
    EndDoc(hDC);
    DeleteDC(hDC);
    hDC = nullptr;
}

BOOL PrintPlainText(HWND owner, const char *document, const char *text, int length)
{
    PRINTER printer;
    if (!printer.ChoosePrinter(owner, nullptr, nullptr, -1, nullptr, FALSE))
        return FALSE;
    printer.SetFont("Courier New", 12, FALSE, FALSE);
    printer.SetMargins(25, 25, 15, 20);
    printer.StartDocument(document, FALSE);
    printer.NewPage();
    printer.Print(text, length);
    printer.EndDocument();
    return TRUE;
}
