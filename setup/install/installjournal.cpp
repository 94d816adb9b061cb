#include "setup/install/installjournal.h"

#include <vector>

#include "corvid/base/arvex.h"
#include "corvid/base/codepage.h"

namespace {

const wchar_t STORENAME[] = L"~setup-rollback";
const wchar_t JOURNALNAME[] = L"journal.txt";

std::wstring Wide(const std::string &text, UINT codepage)
{
    return WideText(text, codepage == CP_UTF8 ? CODEPAGE_UTF8 : CODEPAGE_ANSI);
}

std::string Utf8(const std::wstring &text) { return NarrowText(text, CODEPAGE_UTF8); }

// A full path as a "\\?\" path, so that folders past MAX_PATH are reached as well.
std::wstring Long(const std::wstring &path)
{
    DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    std::wstring full(n, L'\0');
    if (n == 0 || (n = GetFullPathNameW(path.c_str(), n, &full[0], nullptr)) == 0)
        full = path;
    else
        full.resize(n);
    while (full.size() > 3 && full.back() == L'\\')
        full.pop_back();
    if (full.compare(0, 4, L"\\\\?\\") == 0)
        return full;
    if (full.compare(0, 2, L"\\\\") == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::wstring Below(const std::wstring &folder, const std::string &relative)
{
    std::wstring rel = Wide(relative, CP_UTF8);
    for (wchar_t &c : rel)
        if (c == L'/')
            c = L'\\';
    return folder + L"\\" + rel;
}

std::wstring PointerFile(const STRING &productkey)
{
    wchar_t temp[MAX_PATH + 1] = L"";
    DWORD n = GetTempPathW(MAX_PATH, temp);
    std::wstring dir = n > 0 && n <= MAX_PATH ? std::wstring(temp) : std::wstring(L".\\");
    std::string key = productkey.StrLen ? std::string(productkey.Buffer) : std::string("install");
    return dir + L"setup-" + Wide(key, CP_ACP) + L".rollback";
}

bool ReadAll(const std::wstring &path, std::string &text)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    char buf[65536];
    DWORD got = 0;
    text.clear();
    while (ReadFile(h, buf, sizeof(buf), &got, nullptr) && got > 0)
        text.append(buf, got);
    CloseHandle(h);
    return true;
}

bool WriteAll(const std::wstring &path, const std::string &text)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = WriteFile(h, text.data(), (DWORD)text.size(), &written, nullptr) && written == text.size();
    return CloseHandle(h) && ok;
}

std::vector<std::string> Fields(const std::string &line)
{
    std::vector<std::string> f;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return f;
        start = tab + 1;
    }
}

// Deletes the store with whatever it holds.
void Clean(const std::wstring &store)
{
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((store + L"\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileW((store + L"\\" + found.cFileName).c_str());
        } while (FindNextFileW(h, &found));
        FindClose(h);
    }
    RemoveDirectoryW(store.c_str());
}

// Undoes the journal's lines, last first; then the journal and the store go, and the
// destination too when the run made it and it is empty again. A journal without its
// first line was cut before the run changed anything.
void Undo(const std::wstring &store, const std::string &journal)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < journal.size()) {
        size_t end = journal.find('\n', start);
        // A line cut short by a kill was never acted on.
        if (end == std::string::npos)
            break;
        lines.push_back(journal.substr(start, end - start));
        start = end + 1;
    }
    std::vector<std::string> head = lines.empty() ? std::vector<std::string>() : Fields(lines[0]);
    if (head.size() != 3 || head[0] != "destination") {
        Clean(store);
        return;
    }
    std::wstring dest = Long(Wide(head[1], CP_UTF8));
    for (size_t i = lines.size(); i-- > 1;) {
        std::vector<std::string> f = Fields(lines[i]);
        if (f.size() < 2 || f[1].empty())
            continue;
        std::wstring target = Below(dest, f[1]);
        if (f[0] == "file") {
            DeleteFileW(target.c_str());
        } else if (f[0] == "folder") {
            RemoveDirectoryW(target.c_str());
        } else if (f[0] == "replaced" && f.size() == 3) {
            std::wstring aside = store + L"\\" + Wide(f[2], CP_UTF8);
            if (GetFileAttributesW(aside.c_str()) == INVALID_FILE_ATTRIBUTES)
                continue;
            DeleteFileW(target.c_str());
            if (!MoveFileW(aside.c_str(), target.c_str()))
                LogPrintf("INSTALLJOURNAL: %s cannot be put back, error %lu\n", f[1].c_str(), GetLastError());
        }
    }
    Clean(store);
    if (head[2] == "1")
        RemoveDirectoryW(dest.c_str());
}

}  // namespace

INSTALLJOURNAL::~INSTALLJOURNAL()
{
    if (file != INVALID_HANDLE_VALUE)
        Rollback();
}

bool INSTALLJOURNAL::Begin(const STRING &dest, const STRING &productkey, std::string &error)
{
    destination = Long(Wide(dest.Buffer ? dest.Buffer : "", CP_ACP));
    store = destination + L"\\" + STORENAME;
    pointer = PointerFile(productkey);
    counter = 0;
    // A journal of a killed run whose pointer went is completed here.
    std::string left;
    if (ReadAll(store + L"\\" + JOURNALNAME, left)) {
        LogPrintf("INSTALLJOURNAL: rolling back the journal a killed run left in %s\n", Utf8(store).c_str());
        Undo(store, left);
    } else if (GetFileAttributesW(store.c_str()) != INVALID_FILE_ATTRIBUTES) {
        Clean(store);
    }
    bool created = false;
    if (GetFileAttributesW(destination.c_str()) == INVALID_FILE_ATTRIBUTES) {
        // Folders above the destination that are missing stay after a rollback.
        size_t cut = destination.rfind(L'\\');
        for (size_t i = 7; i < cut; i++)
            if (destination[i] == L'\\')
                CreateDirectoryW(destination.substr(0, i).c_str(), nullptr);
        CreateDirectoryW(destination.substr(0, cut).c_str(), nullptr);
        created = CreateDirectoryW(destination.c_str(), nullptr) != 0;
    }
    if (!CreateDirectoryW(store.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        error = "the rollback folder " + Utf8(store.substr(4)) + " cannot be created";
        return false;
    }
    SetFileAttributesW(store.c_str(), FILE_ATTRIBUTE_HIDDEN);
    std::wstring journal = store + L"\\" + JOURNALNAME;
    file = CreateFileW(journal.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "the rollback journal " + Utf8(journal.substr(4)) + " cannot be written";
        RemoveDirectoryW(store.c_str());
        return false;
    }
    // The pointer lets the next run find a journal that a kill left.
    WriteAll(pointer, Utf8(store));
    return Record("destination\t" + Utf8(destination) + "\t" + (created ? "1" : "0"), error);
}

bool INSTALLJOURNAL::Record(const std::string &line, std::string &error)
{
    std::string text = line + "\n";
    DWORD written = 0;
    if (file == INVALID_HANDLE_VALUE || !WriteFile(file, text.data(), (DWORD)text.size(), &written, nullptr) ||
        written != text.size()) {
        error = "the rollback journal cannot be written";
        return false;
    }
    return true;
}

bool INSTALLJOURNAL::Creating(const std::string &relative, bool folder, std::string &error)
{
    return Record((folder ? "folder\t" : "file\t") + relative, error);
}

bool INSTALLJOURNAL::Replacing(const std::string &relative, std::string &aside, std::string &error)
{
    std::string name = "r" + std::to_string(++counter);
    if (!Record("replaced\t" + relative + "\t" + name, error))
        return false;
    std::wstring path = store + L"\\" + Wide(name, CP_UTF8);
    aside = Utf8(path.substr(4));
    return true;
}

bool INSTALLJOURNAL::Drop(const std::string &relative)
{
    std::string aside, error;
    if (!Replacing(relative, aside, error))
        return false;
    return MoveFileW(Below(destination, relative).c_str(), (store + L"\\r" + std::to_wstring(counter)).c_str()) != 0;
}

void INSTALLJOURNAL::End()
{
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
}

void INSTALLJOURNAL::Commit()
{
    if (file == INVALID_HANDLE_VALUE)
        return;
    End();
    // Deleting the journal is the commit: a kill after it leaves only what was moved aside.
    DeleteFileW((store + L"\\" + JOURNALNAME).c_str());
    Clean(store);
    DeleteFileW(pointer.c_str());
}

void INSTALLJOURNAL::Rollback()
{
    if (file == INVALID_HANDLE_VALUE)
        return;
    End();
    std::string journal;
    ReadAll(store + L"\\" + JOURNALNAME, journal);
    Undo(store, journal);
    DeleteFileW(pointer.c_str());
}

bool INSTALLJOURNAL::Recover(const STRING &productkey, std::string &where)
{
    std::wstring pointer = PointerFile(productkey);
    std::string storepath;
    if (!ReadAll(pointer, storepath))
        return false;
    std::wstring store = Wide(storepath, CP_UTF8);
    // The pointer may only ever name one of our stores.
    std::wstring tail = std::wstring(L"\\") + STORENAME;
    if (store.size() <= tail.size() || store.compare(store.size() - tail.size(), tail.size(), tail) != 0) {
        DeleteFileW(pointer.c_str());
        return false;
    }
    std::string journal;
    bool found = ReadAll(store + L"\\" + JOURNALNAME, journal);
    if (found) {
        std::vector<std::string> head = Fields(journal.substr(0, journal.find('\n')));
        where = head.size() == 3 ? head[1].substr(head[1].compare(0, 4, "\\\\?\\") == 0 ? 4 : 0) : storepath;
        Undo(store, journal);
    } else if (!store.empty() && GetFileAttributesW(store.c_str()) != INVALID_FILE_ATTRIBUTES) {
        // A run killed while it committed: only what it had moved aside is left.
        Clean(store);
    }
    DeleteFileW(pointer.c_str());
    return found;
}
