// Small user-interface services: message boxes, program start, the common file dialog,
// push-button actions for data dialogs and the "do not show this window again" notice.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "corvid/base/strings.h"

// A null caption reads text 10001 of the resource module. Every box comes to the front.
void InfoBox(HWND owner, const char *caption, const char *text);
void ErrorBox(HWND owner, const char *caption, const char *text);
// TRUE only for Yes; No and closing the box give FALSE.
BOOL AskYesNo(HWND owner, const char *caption, const char *text);

// Starts path with args (quoting the path unless it is quoted already); a leading "*"
// starts it hidden. With wait, returns only after the program has ended. Non-zero when
// the program was started.
int StartProgram(const char *path, const char *args, const char *workdir, const char *title, BOOL wait);
// As StartProgram without waiting, handing over the process handle (the caller closes
// it); null when the program could not be started.
HANDLE StartProgramProcess(const char *path, const char *args, const char *workdir, const char *title);

#define FILEDIALOG_SAVE 0
#define FILEDIALOG_OPEN 1
#define FILEDIALOG_FOLDER 2

// filter: lines "description|pattern" separated by "\n"; a first line starting with "."
// is skipped. Returns the chosen path, valid until the next call, or null on cancel.
const char *FileDialog(HWND owner, const char *title, const char *initial, int mode, const char *filter);

// PUSHBINDING actions; both hand the working value back unchanged.
// userdata is the id of the edit that holds the folder; the title is value's first "|" field.
STRING BrowseFolderAction(intptr_t userdata, HWND dialog, STRING value);
// Opens value (file, document or URL) through the shell.
STRING OpenDocumentAction(intptr_t userdata, HWND dialog, STRING value);

// Shows the notice window unless the 32-bit value valuename under HKCU\Software\Arvex\key
// is set; the check box sets it when the notice is closed. Returns the window or null.
HWND ShowNotice(HWND owner, const char *caption, const char *text, const char *key, const char *valuename);

namespace WINMISC {
// The command line StartProgram runs.
STRING ProgramCommandLine(const char *path, const char *args);
// The filter pairs of the file dialog, each string NUL-terminated, the list ended by a
// second NUL.
std::string FilterPairs(const char *filter, int language);
}  // namespace WINMISC
