#include "folderwalk.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {

bool Walk(const std::string &root, const std::string &relative, std::vector<FOLDERITEM> &items, std::string &error)
{
    std::string folder = relative.empty() ? root : root + "/" + relative;
    DIR *dir = opendir(folder.c_str());
    if (!dir) {
        error = folder + ": " + strerror(errno);
        return false;
    }
    bool ok = true;
    bool empty = true;
    size_t self = items.size() - (relative.empty() ? 0 : 1);
    while (struct dirent *d = readdir(dir)) {
        std::string name = d->d_name;
        if (name == "." || name == "..")
            continue;
        empty = false;
        std::string rel = relative.empty() ? name : relative + "/" + name;
        struct stat st;
        if (lstat((root + "/" + rel).c_str(), &st) != 0) {
            error = root + "/" + rel + ": " + strerror(errno);
            ok = false;
            break;
        }
        FOLDERITEM item;
        item.Name = rel;
        item.ModTime = static_cast<int64_t>(st.st_mtime);
        if (S_ISDIR(st.st_mode)) {
            item.IsFolder = true;
            items.push_back(item);
            if (!Walk(root, rel, items, error)) {
                ok = false;
                break;
            }
        } else if (S_ISREG(st.st_mode)) {
            item.Size = static_cast<uint64_t>(st.st_size);
            items.push_back(item);
        } else {
            error = root + "/" + rel + ": neither a file nor a folder (links are not followed)";
            ok = false;
            break;
        }
    }
    closedir(dir);
    if (ok && empty && !relative.empty())
        items[self].IsEmptyFolder = true;
    return ok;
}

}  // namespace

bool ListFolder(const std::string &root, std::vector<FOLDERITEM> &items, std::string &error)
{
    items.clear();
    if (!IsFolder(root)) {
        error = root + ": not a folder";
        return false;
    }
    return Walk(root, "", items, error);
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
