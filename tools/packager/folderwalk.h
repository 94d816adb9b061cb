// The file side of the packager: folders listed, files opened and replaced by UTF-8
// paths, and the program's arguments in UTF-8, the same on both platforms.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct FOLDERITEM {
    std::string Name;      // relative to the listed folder, "/" between folders, UTF-8
    bool IsFolder = false;
    bool IsEmptyFolder = false;
    uint64_t Size = 0;
    int64_t ModTime = 0;   // seconds since 1970-01-01 UTC
};

// Every file and folder below root, in no particular order. False with a message for a
// folder that cannot be read or an item that is neither a file nor a folder.
bool ListFolder(const std::string &root, std::vector<FOLDERITEM> &items, std::string &error);

// One entry of a folder as the platform side reads it (folderwalk_win, folderwalk_posix):
// Problem, when set, says why the entry cannot be packed (a link, a device, unreadable).
struct FOLDERENTRY {
    std::string Name;
    bool IsFolder = false;
    uint64_t Size = 0;
    int64_t ModTime = 0;
    std::string Problem;
};

// The entries directly inside folder but "." and "..". False with a message when the
// folder cannot be read.
bool ReadFolder(const std::string &folder, std::vector<FOLDERENTRY> &entries, std::string &error);

// Opens a file by its UTF-8 path in a C library mode ("rb", "wb").
FILE *OpenPath(const std::string &path, const char *mode);

// Moves from over to, replacing to. False with a message.
bool MoveOver(const std::string &from, const std::string &to, std::string &error);
void RemoveFile(const std::string &path);

bool IsFolder(const std::string &path);
// Whether the two paths name one existing file.
bool SameFile(const std::string &a, const std::string &b);
bool IsFile(const std::string &path);

// The names of the plain files directly inside folder (UTF-8).
std::vector<std::string> FilesIn(const std::string &folder);

// The program's arguments in UTF-8 (on Windows from the wide command line).
std::vector<std::string> ProgramArguments(int argc, char **argv);

// Moves to a 64-bit offset from the file's start.
bool SeekFile(FILE *file, uint64_t offset);
