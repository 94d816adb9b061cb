// The texts of service in English and German, chosen by the frame's language number
// (LANGUAGE_GERMAN, anything else English), and the few rules that turn state into text.
#pragma once

#include <vector>

#include "corvid/base/strings.h"

enum SERVICETEXT {
    TXT_CAPTION,
    TXT_CONFIG_WRONG,
    TXT_CONFIG_LINE,
    TXT_CONFIG_MORE,
    TXT_CHECK_OK,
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
    TXT_SET_GROUP,
    TXT_SET_STOP,
    TXT_SET_ARGS,
    TXT_SET_STARTTYPE,
    TXT_SET_ACCOUNT,
    TXT_SET_OUTPUT,
    TXT_SET_ENV,
    TXT_STOP_WINDOW,  // the four stop methods in STOPMETHOD order
    TXT_STOP_CTRLC,
    TXT_STOP_CLOSE,
    TXT_STOP_TERMINATE,
    TXT_START_AUTO,  // the four start types in STARTTYPE order
    TXT_START_DELAYED,
    TXT_START_MANUAL,
    TXT_START_DISABLED,
    TXT_ACCOUNT_SYSTEM,  // the three accounts in SERVICEACCOUNT order
    TXT_ACCOUNT_SERVICE,
    TXT_ACCOUNT_NETWORK,
    TXT_SET_NONE,
    TXT_SET_LOGSIZE,
    TXT_SET_NOLIMIT,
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

// The settings part of the controller dialog: one line per setting, its value as the
// dialog shows it, in the language.
struct SETTINGLINE {
    int Label;  // TXT_SET_...
    STRING Value;
};
struct SUPERVISION;
std::vector<SETTINGLINE> SettingLines(const SUPERVISION &settings, int language);

// The help file named by the first field of AppHelp: unless it contains "english",
// the language's "english.hlp" or "german.hlp" is appended.
STRING HelpFileName(const STRING &apphelp);
// The help context of the dialog: the second field of AppHelp as a decimal number.
int HelpContext(const STRING &apphelp);
