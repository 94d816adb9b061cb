#include "osystest.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "corvid/base/arvex.h"
#include "corvid/os/osys.h"

namespace {

ReportRecorder *ActiveRecorder = nullptr;

void RecordReport(const char *condtext, const char *file, int line, const char *info)
{
    if (ActiveRecorder)
        ActiveRecorder->Reports.push_back({condtext ? condtext : "", info ? info : ""});
}

std::string TempBase()
{
    char buf[MAX_PATH + 1];
    DWORD n = GetTempPathA(sizeof(buf), buf);
    std::string dir(buf, n);
    if (!dir.empty() && dir.back() == '\\')
        dir.pop_back();
    return dir;
}

void CollectTree(const std::string &root, const std::string &rel, std::vector<std::string> &out)
{
    WIN32_FIND_DATAA fd;
    std::string base = rel.empty() ? root : root + "\\" + rel;
    HANDLE h = FindFirstFileA((base + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = fd.cFileName;
        if (name == "." || name == "..")
            continue;
        std::string item = rel.empty() ? name : rel + "\\" + name;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out.push_back(item + "\\");
            CollectTree(root, item, out);
        } else {
            out.push_back(item);
        }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

}  // namespace

ReportRecorder::ReportRecorder()
{
    ActiveRecorder = this;
    SetAssertHook(RecordReport);
}

ReportRecorder::~ReportRecorder()
{
    SetAssertHook(nullptr);
    ActiveRecorder = nullptr;
}

std::vector<std::string> ReportRecorder::Conditions() const
{
    std::vector<std::string> c;
    for (const REPORT &r : Reports)
        c.push_back(r.Condition);
    return c;
}

LogCapture::LogCapture()
{
    static int serial = 0;
    File = TempBase() + "\\corvid-log-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial) +
           ".log";
    std::string option = "/LOGIT:" + File;
    LogOption(option.c_str());
    LogOption("/LOG:15");
}

LogCapture::~LogCapture()
{
    LogOption("/LOGITCLOSE");
    DeleteFileA(File.c_str());
}

std::string LogCapture::Text() const
{
    // The log is shared for reading while it is open.
    HANDLE h = CreateFileA(File.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0,
                           NULL);
    if (h == INVALID_HANDLE_VALUE)
        return "";
    std::string text;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof(buf), &n, NULL) && n > 0)
        text.append(buf, n);
    CloseHandle(h);
    return text;
}

ScratchDir::ScratchDir()
{
    static int serial = 0;
    Dir = TempBase() + "\\corvid-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
    RemoveTreeForce(Dir);
    CreateDirectoryA(Dir.c_str(), NULL);
}

ScratchDir::~ScratchDir() { RemoveTreeForce(Dir); }

void ScratchDir::WriteFile(const std::string &rel, const std::string &content) const
{
    std::ofstream f(*this / rel, std::ios::binary);
    f << content;
}

void ScratchDir::MakeDir(const std::string &rel) const { CreateDirectoryA((*this / rel).c_str(), NULL); }

std::string ReadWholeFile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void RemoveTreeForce(const std::string &path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileA(path.c_str());
        return;
    }
    std::vector<std::string> entries;
    CollectTree(path, "", entries);
    std::reverse(entries.begin(), entries.end());
    for (std::string e : entries) {
        bool dir = e.back() == '\\';
        if (dir)
            e.pop_back();
        std::string full = path + "\\" + e;
        SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (dir)
            RemoveDirectoryA(full.c_str());
        else
            DeleteFileA(full.c_str());
    }
    RemoveDirectoryA(path.c_str());
}

std::vector<std::string> TreeEntries(const std::string &root)
{
    std::vector<std::string> out;
    CollectTree(root, "", out);
    std::sort(out.begin(), out.end());
    return out;
}

std::string ProgramDirectory()
{
    char buf[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(NULL, buf, MAX_PATH);
    std::string path(buf, n);
    return path.substr(0, path.find_last_of('\\'));
}

std::string Hex(const void *data, size_t n)
{
    std::string s;
    char b[3];
    for (size_t i = 0; i < n; i++) {
        snprintf(b, sizeof(b), "%02x", ((const unsigned char *)data)[i]);
        s += b;
    }
    return s;
}

int RunProgram(const std::string &exe, const std::string &args, std::string *out)
{
    static int serial = 0;
    std::string outfile = TempBase() + "\\corvid-out-" + std::to_string(GetCurrentProcessId()) + "-" +
                          std::to_string(++serial) + ".txt";
    SECURITY_ATTRIBUTES sa = {sizeof(sa), NULL, TRUE};
    HANDLE h = CreateFileA(outfile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, NULL);
    STARTUPINFOA si;
    ZeroMemory(&si, sizeof(si));
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = h;
    si.hStdError = h;
    PROCESS_INFORMATION pi;
    std::string cmd = "\"" + exe + "\" " + args;
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back(0);
    BOOL started = CreateProcessA(exe.c_str(), line.data(), NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi);
    CloseHandle(h);
    int code = -1;
    if (started) {
        WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD ec = 0;
        GetExitCodeProcess(pi.hProcess, &ec);
        code = (int)ec;
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    if (out)
        *out = ReadWholeFile(outfile);
    DeleteFileA(outfile.c_str());
    return code;
}

DWORD WINAPI WaitForGo(void *arg)
{
    THREADDATA *d = (THREADDATA *)arg;
    if (d->Go)
        d->Go->Wait(-1);
    InterlockedIncrement(&d->Ran);
    return d->Result;
}

bool HandleIsOpen(HANDLE h)
{
    DWORD flags;
    return GetHandleInformation(h, &flags) != 0;
}
