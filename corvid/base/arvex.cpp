// The diagnostic log and the assertion reports: options, line format, report texts.
// The operating-system side sits behind arvexplatform.h.
#include "corvid/base/arvex.h"

#include <atomic>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "corvid/base/arvexplatform.h"
#include "corvid/base/clock.h"
#include "corvid/base/languages.h"
#include "corvid/base/strings.h"
#include "corvid/base/sysinfo.h"

namespace {

const int LINEBUF = 8192;
const int DAYMS = 24 * 60 * 60 * 1000;

// The handle is changed and used only under the line lock; the flags are read outside it.
void *LogFile = nullptr;
char LogName[256];
std::atomic<int> FileLogging{0};
std::atomic<int> DebugLogging{0};
int HardFlag = 0;
int KeepFlag = 0;
std::atomic<int> LevelMask{0};
std::atomic<int> QuietAsserts{0};
std::atomic<int> TimeBase{-1};

// Constant-initialised, so reports from static constructors find them ready.
char ReportCaption[256] = "Arvex Application";
std::atomic<int> ReportLanguage{0};
std::atomic<ASSERTHOOK> ReportHook{nullptr};

std::string VFormat(const char *fmt, va_list ap)
{
    va_list copy;
    va_copy(copy, ap);
    int n = vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n < 0)
        return std::string();
    std::vector<char> buf(n + 1);
    vsnprintf(buf.data(), buf.size(), fmt, ap);
    return std::string(buf.data(), n);
}

std::string Format(const char *fmt, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 1, 2)))
#endif
    ;

std::string Format(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::string s = VFormat(fmt, ap);
    va_end(ap);
    return s;
}

// Holds the line lock for a scope; Release gives it back early and tells whether that
// worked.
class LINELOCK {
public:
    LINELOCK() { ARVEXPLAT::LockLine(); }
    ~LINELOCK()
    {
        if (Held)
            ARVEXPLAT::UnlockLine();
    }
    LINELOCK(const LINELOCK &) = delete;
    LINELOCK &operator=(const LINELOCK &) = delete;
    int Release()
    {
        Held = false;
        return ARVEXPLAT::UnlockLine();
    }

private:
    bool Held = true;
};

void CloseLogFile()
{
    void *file;
    {
        LINELOCK hold;
        file = LogFile;
        LogFile = nullptr;
        FileLogging = 0;
    }
    if (file)
        ARVEXPLAT::CloseLog(file);
}

void OpenLogFile(const char *option)
{
    const char *colon = strchr(option, ':');
    std::string name = (colon && colon[1]) ? colon + 1 : "logit.log";
    if (!StrICmp(name.c_str(), "UNIQUE", 1))
        name = Format("LOGIT_%lu_%d.log", (unsigned long)time(nullptr), ARVEXPLAT::MillisecondPart());

    if (LogFile)
        CloseLogFile();

    HardFlag = IStartsWith(option, "/LOGITHARD");
    KeepFlag = IStartsWith(option, "/LOGITKEEP");
    snprintf(LogName, sizeof(LogName), "%s", name.c_str());

    void *file = ARVEXPLAT::OpenLog(name.c_str(), KeepFlag, HardFlag);
    if (!file)
        return;
    {
        LINELOCK hold;
        LogFile = file;
        FileLogging = 1;
    }

    if (KeepFlag)
        LogPrintf("\n");
    STRING date = OSYS::DateText();
    STRING now = OSYS::TimeText();
    LogPrintf("START LOGGING at %s %s\n", NullGuard(date.Buffer, "log date"), NullGuard(now.Buffer, "log time"));

    std::string path = ModulePath();
    struct stat st;
    long size = 0;
    time_t mtime = 0;
    if (stat(path.c_str(), &st) == 0) {
        size = (long)st.st_size;
        mtime = st.st_mtime;
    }
    const char *when = ctime(&mtime);
    LogPrintf("Running as %s %ld bytes, %s", path.c_str(), size, when ? when : "\n");
}

int ElapsedMs()
{
    int now = ARVEXPLAT::MillisecondsSinceMidnight();
    int base = -1;
    if (TimeBase.compare_exchange_strong(base, now))
        return 0;
    int elapsed = now - base;
    // A log that runs past midnight keeps counting up.
    if (elapsed < 0)
        elapsed += DAYMS;
    return elapsed;
}

int WriteLine(const char *fmt, va_list ap)
{
    int elapsed = ElapsedMs();
    if (!FileLogging && !DebugLogging)
        return 0;

    char buf[LINEBUF];
    LINELOCK hold;
    int len = snprintf(buf, sizeof(buf), "[%04d.%02d:%03x] ", elapsed / 1000, (elapsed % 1000) / 10,
                       ARVEXPLAT::ThreadId() & 0xfff);
    // Prefix and text stay below LINEBUF - 1, so a line feed can still become CR LF.
    int room = LINEBUF - 1 - len;
    if (!strchr(fmt, '%')) {
        int n = (int)strlen(fmt);
        if (n > room - 1)
            n = room - 1;
        memcpy(buf + len, fmt, n);
        len += n;
        buf[len] = 0;
    } else {
        int n = vsnprintf(buf + len, room, fmt, ap);
        if (n < 0)
            n = 0;
        len += n < room ? n : room - 1;
    }
    if (buf[len - 1] == '\n') {
        buf[len - 1] = '\r';
        buf[len++] = '\n';
        buf[len] = 0;
    }
    size_t howmany = len;
    ARVEX_ASSERT(howmany < sizeof(buf), nullptr);
    if (LogFile)
        ARVEXPLAT::WriteLog(LogFile, buf, len);
    if (DebugLogging)
        ARVEXPLAT::DebugOutput(buf);
    int ok = hold.Release();
    ARVEX_ASSERT(ok, nullptr);
    return 1;
}

}  // namespace

int LogOption(const char *arg)
{
    if (!arg)
        return 0;
    if (!StrICmp(arg, "/LOGIT", 1) || IStartsWith(arg, "/LOGIT:") || !StrICmp(arg, "/LOGITKEEP", 1) ||
        IStartsWith(arg, "/LOGITKEEP:") || !StrICmp(arg, "/LOGITHARD", 1) || IStartsWith(arg, "/LOGITHARD:")) {
        OpenLogFile(arg);
        return 1;
    }
    if (!StrICmp(arg, "/LOGDEBUG", 1) || !StrICmp(arg, "/LOGDBG", 1)) {
        DebugLogging = 1;
        return 1;
    }
    if (IStartsWith(arg, "/LOG:")) {
        LevelMask |= atoi(arg + 5);
        if (!FileLogging)
            OpenLogFile("/LOGIT");
        return 1;
    }
    if (!StrICmp(arg, "/LOGITCLOSE", 1)) {
        CloseLogFile();
        return 1;
    }
    if (!StrICmp(arg, "/NOASSERT", 1)) {
        QuietAsserts = !QuietAsserts;
        return 1;
    }
    return 0;
}

int LogLevelPasses(int msgno, int mask)
{
    if ((msgno & 15) > (mask & 15))
        return 0;
    if (msgno >= 16 && (msgno & mask & ~15) == 0)
        return 0;
    return 1;
}

int LogQuietAssertions()
{
    return QuietAsserts;
}

void SetQuietAssertions(int quiet)
{
    QuietAsserts = quiet ? 1 : 0;
}

int LogPrintf(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int rc = WriteLine(fmt, ap);
    va_end(ap);
    return rc;
}

int LogPrintfLevel(int msgno, const char *fmt, ...)
{
    if (!LogLevelPasses(msgno, LevelMask))
        return 0;
    va_list ap;
    va_start(ap, fmt);
    int rc = WriteLine(fmt, ap);
    va_end(ap);
    return rc;
}

void SetAssertCaption(const char *caption)
{
    snprintf(ReportCaption, sizeof(ReportCaption), "%s", caption ? caption : "");
}

void SetAssertLanguage(int language)
{
    ReportLanguage = language;
}

void SetAssertHook(ASSERTHOOK hook)
{
    ReportHook = hook;
}

int AssertCondition(int cond, const char *condtext, const char *file, int line, const char *info, int quiet)
{
    if (cond)
        return 1;
    int code = ARVEXPLAT::LastError();
    std::string errtext = code ? SystemErrorText(code) : std::string();

    ASSERTHOOK hook = ReportHook;
    if (hook) {
        hook(condtext, file, line, info);
        quiet = 1;
    }

    const char *shortname = file ? file : "";
    for (const char *p = shortname; *p; p++) {
        if (*p == '\\' || *p == '/' || *p == ':')
            shortname = p + 1;
    }
    if (!info)
        info = "<null>";
    if (!condtext)
        condtext = "<null>";

    bool german = ReportLanguage == LANGUAGE_GERMAN;
    std::string block = Format(german ? "    Bedingung: %s\r\n    Datei: %s Zeile %d\r\n    Code : %dL (%s)\r\n    Info : %s\r\n"
                                      : "    Condition: %s\r\n    Location : %s line %d\r\n    Last Err.: %dL (%s)\r\n    Add. Info: %s\r\n",
                               condtext, shortname, line, code, errtext.c_str(), info);
    std::string message = Format(german ? "Es ist eine unerwartete Situation aufgetreten!\n\nBitte melden Sie die Umst\xe4nde des Fehlers und die folgenden\nInformationen an Arvex (siehe auch Datei assert.log):\n\n%s\nWollen Sie jetzt versuchen mit dem Programm fortzufahren?"
                                        : "Unexpected condition encountered!\n\nPlease contact Arvex and provide the \nfollowing information (see assert.log):\n\n%s\nDo you want to try to continue with the program?",
                                 block.c_str());

    LogPrintf("*** ASSERTION FAILED: \r\n%s\n", block.c_str());

    STRING date = OSYS::DateText();
    STRING now = OSYS::TimeText();
    const char *datetext = date.Buffer ? date.Buffer : "";
    const char *timetext = now.Buffer ? now.Buffer : "";
    if (FILE *f = fopen("assert.log", "ab")) {
        fprintf(f, "--- %s --- %s %s ---\r\n\r\n", ReportCaption, datetext, timetext);
        fprintf(f, "%s\r\n\r\n", block.c_str());
        fclose(f);
    }

    if (QuietAsserts || quiet)
        return 1;
    std::string caption = Format("%s / %s", ReportCaption, timetext);
    if (ARVEXPLAT::AskContinue(message.c_str(), caption.c_str()))
        return 1;
    ARVEXPLAT::DebugBreakRequest();
    return 0;
}

int AssertFailFormat(const char *condtext, const char *file, int line, int quiet, const char *fmt, ...)
{
    int code = ARVEXPLAT::LastError();
    va_list ap;
    va_start(ap, fmt);
    std::string info = VFormat(fmt, ap);
    va_end(ap);
    ARVEXPLAT::SetLastError(code);
    return AssertCondition(0, condtext, file, line, info.c_str(), quiet);
}
