// The native side of the safe save: write, fsync, rename, and fsync the folder so the
// new name survives a crash too.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "corvid/base/filesave.h"

namespace {

bool WriteAll(int fd, const char *data, int len)
{
    while (len > 0) {
        ssize_t n = write(fd, data, static_cast<size_t>(len));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        len -= static_cast<int>(n);
    }
    return true;
}

void SyncFolderOf(const char *file)
{
    std::string folder(file);
    size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

}  // namespace

BOOL FILESAVEPLAT::WriteAndMove(const char *temp, const char *file, const char *data, int len)
{
    int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0)
        return FALSE;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return FALSE;
    }
    // The new file keeps the old one's permissions.
    struct stat old;
    if (stat(file, &old) == 0)
        fchmod(fd, old.st_mode & 07777);
    bool ok = WriteAll(fd, data, len) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok)
        ok = rename(temp, file) == 0;
    if (!ok) {
        unlink(temp);
        return FALSE;
    }
    SyncFolderOf(file);
    return TRUE;
}
