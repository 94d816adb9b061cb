// The log's Windows side: the run-time hot keys in a list view and the sharing of the
// open log file.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "../unit/frame_testutil.h"
#include "corvid/base/arvex.h"
#include "corvid/ui/loghotkeys.h"

using namespace frametest;

namespace {

class HotkeyTest : public TempDirTest {
protected:
    BYTE Saved[256];
    void SetUp() override
    {
        TempDirTest::SetUp();
        GetKeyboardState(Saved);
    }
    void TearDown() override
    {
        SetKeyboardState(Saved);
        TempDirTest::TearDown();
    }
    void Hold(bool ctrl, bool shift)
    {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_CONTROL] = ctrl ? 0x80 : 0;
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
    }
};

TEST_F(HotkeyTest, CtrlShiftKeysInAListViewOpenAndCloseTheLog)
{
    const struct {
        const char *what;
        bool openbefore;
        UINT msg;
        UINT code;
        WORD vkey;
        bool ctrl, shift;
        bool openafter;
    } cases[] = {
        {"F5 opens", false, WM_NOTIFY, (UINT)LVN_KEYDOWN, VK_F5, true, true, true},
        {"F6 opens hard", false, WM_NOTIFY, (UINT)LVN_KEYDOWN, VK_F6, true, true, true},
        {"F8 closes", true, WM_NOTIFY, (UINT)LVN_KEYDOWN, VK_F8, true, true, false},
        {"F5 without Shift", false, WM_NOTIFY, (UINT)LVN_KEYDOWN, VK_F5, true, false, false},
        {"F5 without Ctrl", false, WM_NOTIFY, (UINT)LVN_KEYDOWN, VK_F5, false, true, false},
        {"F8 without Ctrl", true, WM_NOTIFY, (UINT)LVN_KEYDOWN, VK_F8, false, true, true},
        {"other key", false, WM_NOTIFY, (UINT)LVN_KEYDOWN, VK_F7, true, true, false},
        {"other notification", false, WM_NOTIFY, (UINT)NM_CLICK, VK_F5, true, true, false},
        {"other message", false, WM_COMMAND, (UINT)LVN_KEYDOWN, VK_F5, true, true, false},
    };
    for (const auto &c : cases) {
        fs::remove("logit.log");
        if (c.openbefore)
            LogOption("/LOGIT");
        Hold(c.ctrl, c.shift);
        NMLVKEYDOWN nm = {};
        nm.hdr.code = c.code;
        nm.wVKey = c.vkey;
        LogHotkeyFilter(c.msg, 0, (intptr_t)&nm);
        Hold(false, false);
        EXPECT_EQ(LogPrintf("after %s\n", c.what), c.openafter ? 1 : 0) << c.what;
        LogOption("/LOGITCLOSE");
        if (c.openafter) {
            EXPECT_NE(ReadFile("logit.log").find("] after " + std::string(c.what) + "\r\n"), std::string::npos)
                << c.what;
        }
    }
    LogHotkeyFilter(WM_NOTIFY, 0, 0);
}

class SharingTest : public TempDirTest {};

TEST_F(SharingTest, OpenLogMayBeReadButNotWrittenByOthers)
{
    for (const char *option : {"/LOGIT:shared.log", "/LOGITKEEP:shared.log", "/LOGITHARD:shared.log"}) {
        ASSERT_EQ(LogOption(option), 1);
        LogPrintf("line of %s\n", option);
        HANDLE reader = CreateFileA("shared.log", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(reader, INVALID_HANDLE_VALUE) << option;
        char buf[4096];
        DWORD got = 0;
        ReadFile(reader, buf, sizeof(buf), &got, nullptr);
        EXPECT_NE(std::string(buf, got).find(std::string("line of ") + option), std::string::npos) << option;
        CloseHandle(reader);
        HANDLE writer = CreateFileA("shared.log", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << option;
        if (writer != INVALID_HANDLE_VALUE)
            CloseHandle(writer);
        LogOption("/LOGITCLOSE");
    }
}

}  // namespace
