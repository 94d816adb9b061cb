// Links (junctions, symbolic links, mount points) told apart from what they lead to, and
// deletions that act on the entry named, never on a link's target.
//
// Windows opens a link itself when asked to (FILE_FLAG_OPEN_REPARSE_POINT) and deletes
// the link, not its target. Other systems that show links as reparse points (Wine shows
// a Linux symbolic link to a folder so) may open and delete the target instead: every
// deletion here therefore opens the entry first, checks that the handle is the entry
// itself (by its attributes and, where the system has the call, by its final path) and
// deletes through that handle.
#pragma once
#include <windows.h>

#include <string>

namespace OSYS {

// text in a code page (CP_ACP, CP_UTF8) as UTF-16, and back.
std::wstring WideText(const char *text, UINT codepage);
std::string NarrowText(const std::wstring &text, UINT codepage);

// The path with every link on the way resolved (GetFinalPathNameByHandleW, looked up at
// run time), without its "\\?\" ("\\?\UNC\server" as "\\server"); empty when the system
// has no such call or the path cannot be opened.
std::wstring FinalPath(const std::wstring &path);

// Paths compared as the file system compares names: without regard to case, a trailing
// "\" ignored.
bool SamePath(const std::wstring &a, const std::wstring &b);

// TRUE when path is itself a link: its attributes say reparse point, or it resolves
// elsewhere than expected (the final path of its folder and its name; empty to skip
// that test).
bool IsLink(const std::wstring &path, const std::wstring &expected);

// The final path that an entry named name in a folder whose final path is folderfinal
// has when it is no link; empty when folderfinal is.
std::wstring ExpectedPath(const std::wstring &folderfinal, const std::wstring &name);

enum DELETERESULT {
    DELETE_DONE,         // the file or the empty folder is gone
    DELETE_LINKREMOVED,  // it was a link; the link itself is gone, its target untouched
    DELETE_MISSING,      // there was nothing of that name
    DELETE_LINKKEPT,     // it is a link (or lies behind one) that this system cannot
                         // delete as a link, or links were not to be removed: kept
    DELETE_FAILED,       // it could not be deleted (in use, read-only, a folder not
                         // empty, no access): error holds the system's code
};

// Deletes the file or empty folder path. expected is its final path when it is no link
// (see ExpectedPath; empty skips that test). A link is removed as a link when
// removelinks is set and the system opens links themselves; otherwise it stays.
DELETERESULT DeleteEntry(const std::wstring &path, const std::wstring &expected, bool removelinks,
                         DWORD *error = nullptr);

// Deletes the plain files of folder (no subfolders, no links) that match wildcard and
// whose name (UTF-8) passes match; returns how many went. Files in use stay.
int DeleteFilesWhere(const std::wstring &folder, const wchar_t *wildcard, bool (*match)(const char *utf8name));

}  // namespace OSYS
