// The texts of service in English and German, chosen by the frame's language number
// (LANGUAGE_GERMAN, anything else English), and the few rules that turn state into text.
#pragma once

#include "corvid/base/strings.h"

enum SERVICETEXT {
    TXT_CAPTION,
    TXT_CONFIG_WRONG,
    TXT_CONFIG_TOOLONG,
    TXT_NOT_NT,
    TXT_NOT_NT_CAPTION,
    TXT_SYNTAX,
    TXT_INSTALL,
    TXT_UNINSTALL,
    TXT_START,
    TXT_STOP,
    TXT_DONE,
    TXT_STATE0,
    TXT_STATE1,
    TXT_STATE2,
    TXT_STATE3,
    TXT_STATE4,
    TXT_STATE5,
    TXT_STATE6,
    TXT_STATE7,
    TXT_STATE_UNKNOWN,
    TXT_RESULT_OK,
    TXT_RESULT_FAILED,
    TXT_WORD_INSTALL,
    TXT_WORD_UNINSTALL,
    TXT_WORD_START,
    TXT_WORD_STOP,
    TXT_NOTICE,
    TXT_COUNT
};

// The text in the given language; never null.
const char *ServiceTextIn(int id, int language);
// The text in the frame's language.
const char *ServiceText(int id);

// The start notice with every "$PROGNAME" replaced by the program name.
STRING NoticeText(const char *progname);
// The status line for a state that QUERY_STATUS returned.
STRING StatusText(int state);
// The result line after a command from the dialog.
STRING ServiceResultText(BOOL success, const char *command);

// Enabled state of the dialog's four buttons after a status query: 1 on, 0 off, -1 as it was.
struct STATUSBUTTONS {
    int Install;
    int Uninstall;
    int Start;
    int Stop;
};
STATUSBUTTONS StatusButtons(int state);

// The help file named by the first field of AppHelp: unless it contains "english",
// the language's "english.hlp" or "german.hlp" is appended.
STRING HelpFileName(const STRING &apphelp);
// The help context of the dialog: the second field of AppHelp as a decimal number.
int HelpContext(const STRING &apphelp);
