#include "corvid/ui/loghotkeys.h"

#include <commctrl.h>

#include "corvid/base/arvex.h"

namespace {

struct TONE {
    int hz, ms, pause;
};

const TONE RisingTones[] = {{440, 200, 10}, {660, 100, 10}, {880, 100, 0}};
const TONE RisingHardTones[] = {{440, 200, 10}, {660, 100, 10}, {880, 100, 100}, {880, 100, 0}};
const TONE FallingTones[] = {{880, 100, 10}, {660, 100, 10}, {440, 100, 0}};

struct HOTKEY {
    WORD vkey;
    const char *option;
    const TONE *tones;
    int count;
};

const HOTKEY Hotkeys[] = {
    {VK_F5, "/LOGIT", RisingTones, 3},
    {VK_F6, "/LOGITHARD", RisingHardTones, 4},
    {VK_F8, "/LOGITCLOSE", FallingTones, 3},
};

WORD ListViewHotkey(UINT msg, LPARAM lparam)
{
    if (msg != WM_NOTIFY || !lparam)
        return 0;
    const NMHDR *hdr = (const NMHDR *)lparam;
    if (hdr->code != (UINT)LVN_KEYDOWN)
        return 0;
    if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_SHIFT) >= 0)
        return 0;
    return ((const NMLVKEYDOWN *)lparam)->wVKey;
}

}  // namespace

void LogHotkeyFilter(UINT msg, WPARAM, LPARAM lparam)
{
    WORD vkey = ListViewHotkey(msg, lparam);
    if (!vkey)
        return;
    for (const HOTKEY &k : Hotkeys) {
        if (k.vkey != vkey)
            continue;
        LogOption(k.option);
        for (int i = 0; i < k.count; i++) {
            Beep((DWORD)k.tones[i].hz, (DWORD)k.tones[i].ms);
            if (k.tones[i].pause)
                Sleep((DWORD)k.tones[i].pause);
        }
        return;
    }
}
