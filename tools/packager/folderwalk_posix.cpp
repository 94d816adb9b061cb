#include "folderwalk.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

bool ReadFolder(const std::string &folder, std::vector<FOLDERENTRY> &entries, std::string &error)
{
    DIR *dir = opendir(folder.c_str());
    if (!dir) {
        error = folder + ": " + strerror(errno);
        return false;
    }
    while (struct dirent *d = readdir(dir)) {
        FOLDERENTRY entry;
        entry.Name = d->d_name;
        if (entry.Name == "." || entry.Name == "..")
            continue;
        struct stat st;
        if (lstat((folder + "/" + entry.Name).c_str(), &st) != 0) {
            entry.Problem = strerror(errno);
        } else {
            entry.ModTime = static_cast<int64_t>(st.st_mtime);
            if (S_ISDIR(st.st_mode))
                entry.IsFolder = true;
            else if (S_ISREG(st.st_mode))
                entry.Size = static_cast<uint64_t>(st.st_size);
            else
                entry.Problem = "neither a file nor a folder (links are not followed)";
        }
        entries.push_back(entry);
        if (!entry.Problem.empty())
            break;
    }
    closedir(dir);
    return true;
}

FILE *OpenPath(const std::string &path, const char *mode) { return fopen(path.c_str(), mode); }

bool MoveOver(const std::string &from, const std::string &to, std::string &error)
{
    if (rename(from.c_str(), to.c_str()) == 0)
        return true;
    error = to + ": " + strerror(errno);
    return false;
}

void RemoveFile(const std::string &path) { remove(path.c_str()); }

bool IsFolder(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::string> FilesIn(const std::string &folder)
{
    std::vector<std::string> names;
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return names;
    while (struct dirent *d = readdir(dir)) {
        std::string name = d->d_name;
        if (name != "." && name != ".." && IsFile(folder + "/" + name))
            names.push_back(name);
    }
    closedir(dir);
    return names;
}

std::vector<std::string> ProgramArguments(int argc, char **argv) { return std::vector<std::string>(argv, argv + argc); }

bool SeekFile(FILE *file, uint64_t offset) { return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0; }

bool SameFile(const std::string &a, const std::string &b)
{
    struct stat x, y;
    return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}
