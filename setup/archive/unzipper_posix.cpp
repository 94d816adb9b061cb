#include <dirent.h>
#include <errno.h>
#include <sched.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <ctime>

#include "setup/archive/unzippool.h"
#include "setup/archive/unzipperplatform.h"
#include "setup/core/tempnames.h"

namespace {

std::string Join(const char *destination, const std::string &relative)
{
    std::string path = destination;
    if (!relative.empty()) {
        if (!path.empty() && path.back() != '/')
            path += '/';
        path += relative;
    }
    return path;
}

std::string Why(const std::string &what, const std::string &path)
{
    return what + " \"" + path + "\": " + strerror(errno) + ".";
}

}  // namespace

std::string UnzipNativeToUtf8(const char *text) { return text; }

bool UnzipSameName(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::string UnzipFoldName(const std::string &name)
{
    std::string folded = name;
    for (char &c : folded)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return folded;
}

unsigned UnzipThreadCount()
{
    cpu_set_t set;
    int n = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return unsigned(n < 1 ? 1 : n > 8 ? 8 : n);
}

bool UnzipExists(const char *destination, const std::string &relative)
{
    struct stat st;
    return stat(Join(destination, relative).c_str(), &st) == 0;
}

int UnzipClearLeftovers(const char *destination, const std::string &relative)
{
    std::string folder = Join(destination, relative);
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return 0;
    int cleared = 0;
    while (struct dirent *entry = readdir(dir)) {
        if (!TEMPNAMES::IsExtractorName(entry->d_name))
            continue;
        std::string path = Join(folder.c_str(), entry->d_name);
        struct stat st;
        // lstat: a link of that name is not ours, whatever it leads to.
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(path.c_str()) == 0)
            cleared++;
    }
    closedir(dir);
    return cleared;
}

bool UnzipMakeFolders(const char *destination, const std::string &relative, std::string &error, bool *created)
{
    std::string path = Join(destination, relative);
    if (created)
        *created = false;
    // Mostly only the last level is missing.
    if (mkdir(path.c_str(), 0777) == 0) {
        if (created)
            *created = true;
        return true;
    }
    for (size_t i = 1; i <= path.size(); i++) {
        if (i < path.size() && path[i] != '/')
            continue;
        std::string part = path.substr(0, i);
        struct stat st;
        if (stat(part.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) {
                error = "The folder \"" + part + "\" cannot be created: a file of that name exists.";
                return false;
            }
            continue;
        }
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
            error = Why("The folder cannot be created:", part);
            return false;
        }
    }
    return true;
}

void UnzipRemoveFile(const char *destination, const std::string &relative) { unlink(Join(destination, relative).c_str()); }

void UnzipRemoveFolder(const char *destination, const std::string &relative) { rmdir(Join(destination, relative).c_str()); }

struct UNZIPOUTFILE::IMPL {
    int fd = -1;
    bool pending = false;  // finished, the temporary file waiting to be moved
    std::string temp, target;
};

UNZIPOUTFILE::UNZIPOUTFILE() : impl(new IMPL) {}

UNZIPOUTFILE::~UNZIPOUTFILE()
{
    if (impl->fd >= 0)
        close(impl->fd);
    if (impl->fd >= 0 || impl->pending)
        unlink(impl->temp.c_str());
    delete impl;
}

bool UNZIPOUTFILE::Create(const char *destination, const std::string &relative, bool inplace, std::string &error)
{
    impl->target = Join(destination, relative);
    if (inplace) {
        impl->temp = impl->target;
        impl->fd = open(impl->target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (impl->fd < 0) {
            error = Why("The file cannot be created:", impl->target);
            return false;
        }
        return true;
    }
    size_t slash = impl->target.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : impl->target.substr(0, slash + 1);
    static std::atomic<unsigned> counter;
    static const pid_t pid = getpid();
    for (int attempt = 0; attempt < 100; attempt++) {
        impl->temp = folder + TEMPNAMES::ExtractorName((unsigned long)pid, ++counter);
        impl->fd = open(impl->temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (impl->fd >= 0 || errno != EEXIST)
            break;
    }
    if (impl->fd < 0) {
        error = Why("The file cannot be created:", impl->target);
        return false;
    }
    return true;
}

bool UNZIPOUTFILE::Write(const void *data, size_t size, std::string &error)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        ssize_t n = write(impl->fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = Why("The file cannot be written:", impl->target);
            return false;
        }
        p += n, size -= size_t(n);
    }
    return true;
}

bool UNZIPOUTFILE::Finish(const ZIPENTRY &entry, std::string &error)
{
    struct timespec times[2];
    bool known = true;
    if (entry.HasUtcTime) {
        int64_t seconds = entry.UtcTime / 10000000, rest = entry.UtcTime % 10000000;
        if (rest < 0)
            seconds--, rest += 10000000;
        times[1].tv_sec = time_t(seconds);
        times[1].tv_nsec = long(rest * 100);
    } else {
        struct tm tm = {};
        tm.tm_year = (entry.DosDate >> 9) + 80;
        tm.tm_mon = ((entry.DosDate >> 5) & 15) - 1;
        tm.tm_mday = entry.DosDate & 31;
        tm.tm_hour = entry.DosTime >> 11;
        tm.tm_min = (entry.DosTime >> 5) & 63;
        tm.tm_sec = (entry.DosTime & 31) * 2;
        tm.tm_isdst = -1;
        known = tm.tm_mon >= 0 && tm.tm_mon < 12 && tm.tm_mday > 0;
        times[1].tv_sec = known ? mktime(&tm) : 0;
        times[1].tv_nsec = 0;
    }
    times[0] = times[1];
    if (known && futimens(impl->fd, times) != 0) {
        error = Why("The file's time cannot be set:", impl->target);
        return false;
    }
    int fd = impl->fd;
    impl->fd = -1;
    if (close(fd) != 0) {
        unlink(impl->temp.c_str());
        error = Why("The file cannot be written:", impl->target);
        return false;
    }
    impl->pending = impl->temp != impl->target;
    return true;
}

bool UNZIPOUTFILE::Commit(const ZIPENTRY &entry, std::string &error, const char *aside)
{
    if (impl->fd >= 0 && !Finish(entry, error))
        return false;
    impl->pending = false;
    if (impl->temp == impl->target)
        return true;
    if (aside && rename(impl->target.c_str(), aside) != 0) {
        error = Why("The file cannot be replaced:", impl->target);
        unlink(impl->temp.c_str());
        return false;
    }
    if (rename(impl->temp.c_str(), impl->target.c_str()) != 0) {
        error = Why("The file cannot be replaced:", impl->target);
        if (aside)
            rename(aside, impl->target.c_str());
        unlink(impl->temp.c_str());
        return false;
    }
    return true;
}
