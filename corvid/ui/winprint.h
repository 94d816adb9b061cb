// PRINTER: a line printer over a printer device context, with one fixed-pitch font and
// the control characters of a teletype (BS, TAB, LF, CR, FF). No wrapping at the right.
#pragma once

#include <windows.h>

class PRINTER {
public:
    int Left;
    int Top;
    int Right;
    int Bottom;
    HFONT hFont;
    int CellWidth;
    int CellHeight;
    int X;
    int Y;
    HDC hDC;
    BOOL FirstPage;
    BOOL RawLineFeed;

    PRINTER();
    // Releases the font and a device context that EndDocument did not take.
    ~PRINTER();
    PRINTER(const PRINTER &) = delete;
    PRINTER &operator=(const PRINTER &) = delete;

    // The print dialog, or the default printer without a dialog. Page and copies
    // pointers fill the dialog and receive the choice; current is the page that the
    // selection option stands for (-1: no selection offered).
    BOOL ChoosePrinter(HWND owner, int *from, int *to, int current, int *copies, BOOL usedefault);
    // Millimetres from the printable area's edges.
    void SetMargins(int left, int top, int right, int bottom);
    void SetFont(const char *face, int points, BOOL bold, BOOL italic);
    void StartDocument(const char *name, BOOL rawlinefeed);
    void NewPage();
    void Print(const char *text, int length = -1);
    void EndDocument();
};

// A plain text on one document of the printer the user chooses (the print dialog
// owned by owner), in 12-point Courier New within margins of 25, 25, 15 and 20 mm.
// FALSE when the dialog was cancelled and nothing was printed.
BOOL PrintPlainText(HWND owner, const char *document, const char *text, int length);

// Millimetres to device units at dpi dots per inch (truncated).
inline int MillimetresToDots(int mm, int dpi) { return mm * dpi * 10 / 254; }
