// The pure parts of the small toolkit services, and the printer's carriage movements on
// a real GDI device context (a memory DC stands in for the printer's).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "corvid/ui/winmisc.h"
#include "corvid/ui/winprint.h"

TEST(StartProgram, CommandLine)
{
    const struct {
        const char *path, *args, *want;
    } cases[] = {
        {"C:\\Prog\\app.exe", "/service", "\"C:\\Prog\\app.exe\" /service"},
        {"\"C:\\Prog\\app.exe\"", "/service", "\"C:\\Prog\\app.exe\" /service"},
        {"C:\\Prog Files\\app.exe", "-a b", "\"C:\\Prog Files\\app.exe\" -a b"},
        {"C:\\Prog\\app.exe", nullptr, "C:\\Prog\\app.exe"},
        {"C:\\Prog\\app.exe", "", "C:\\Prog\\app.exe"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(c.want, WINMISC::ProgramCommandLine(c.path, c.args).Buffer) << c.path << " " << (c.args ? c.args : "<null>");
}

// A literal with its embedded NULs; the last pair's NUL and the list's end are written out.
#define S(lit) std::string(lit, sizeof(lit) - 1)

TEST(FileDialog, FilterPairs)
{
    const struct {
        const char *filter;
        int language;
        std::string want;
    } cases[] = {
        {nullptr, 9, S("All Files (*.*)\0*.*\0\0")},
        {nullptr, 0, S("All Files (*.*)\0*.*\0\0")},
        {nullptr, 7, S("Alle Dateien (*.*)\0*.*\0\0")},
        {".txt\nText|*.txt\nAll|*.*", 7, S("Text (*.txt)\0*.txt\0All (*.*)\0*.*\0\0")},
        {"Text|*.txt\r\n\r\nLogs|*.log;*.txt", 9, S("Text (*.txt)\0*.txt\0Logs (*.log;*.txt)\0*.log;*.txt\0\0")},
        {"Text|*.txt\n.log|*.log", 9, S("Text (*.txt)\0*.txt\0.log (*.log)\0*.log\0\0")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.want, WINMISC::FilterPairs(c.filter, c.language)) << (c.filter ? c.filter : "<default>");
}

TEST(Printer, MillimetresToDots)
{
    EXPECT_EQ(590, MillimetresToDots(25, 600));
    EXPECT_EQ(354, MillimetresToDots(15, 600));
    EXPECT_EQ(295, MillimetresToDots(25, 300));
    EXPECT_EQ(0, MillimetresToDots(0, 600));
}

// A PRINTER on a memory DC: pages cannot start there, but the carriage moves as on paper.
class PrinterMoves : public ::testing::Test {
protected:
    PRINTER p;
    void SetUp() override
    {
        p.hDC = CreateCompatibleDC(nullptr);
        ASSERT_NE(nullptr, p.hDC);
        p.FirstPage = TRUE;
        p.SetFont("Courier New", 12, FALSE, FALSE);
        p.Left = 100;
        p.Top = 50;
        p.Right = 2000;
        p.Bottom = 1000;
        p.NewPage();
        ASSERT_GT(p.CellWidth, 0);
        ASSERT_GT(p.CellHeight, 0);
    }
    void TearDown() override
    {
        DeleteDC(p.hDC);
        p.hDC = nullptr;
    }
};

TEST_F(PrinterMoves, ControlCharacters)
{
    const int w = p.CellWidth;
    const struct {
        const char *text;
        BOOL raw;
        int cells_x, lines_y;
    } cases[] = {
        {"A\t", FALSE, 8, 0},            // the ninth cell
        {"ABCDEFGH\t", FALSE, 16, 0},    // at a stop: on to the next one
        {"\t\t", FALSE, 16, 0},
        {"AB\b", FALSE, 1, 0},
        {"A\b", FALSE, 1, 0},            // only from more than one cell right of the margin
        {"ABC\r", FALSE, 0, 0},
        {"ABC\n", FALSE, 0, 1},          // LF alone acts as CR LF
        {"ABC\r\n", FALSE, 0, 1},
        {"ABC\n", TRUE, 3, 1},           // raw: down only
        {"A\x01\x1b" "B", FALSE, 2, 0},  // other controls are ignored
        {"\xe4\xf6", FALSE, 2, 0},       // bytes above 127 print
    };
    for (const auto &c : cases) {
        p.RawLineFeed = c.raw;
        p.X = p.Left;
        p.Y = p.Top;
        p.Print(c.text);
        EXPECT_EQ(p.Left + c.cells_x * w, p.X) << c.text;
        EXPECT_EQ(p.Top + c.lines_y * p.CellHeight, p.Y) << c.text;
    }
}

TEST_F(PrinterMoves, BottomLimitStartsANewPage)
{
    p.Bottom = p.Top + 3 * p.CellHeight;
    p.Print("1\n2\n");
    EXPECT_EQ(p.Top + 2 * p.CellHeight, p.Y);
    p.Print("3\n");  // reaches the limit exactly: new page, back at the top
    EXPECT_EQ(p.Top, p.Y);
    EXPECT_EQ(p.Left, p.X);
    p.Print("x\f");
    EXPECT_EQ(p.Top, p.Y);
    EXPECT_EQ(p.Left, p.X);
}

TEST_F(PrinterMoves, LengthLimitsTheText)
{
    p.Print("AB\tC", 2);
    EXPECT_EQ(p.Left + 2 * p.CellWidth, p.X);
}
