#include "folderwalk.h"

namespace {

// Depth first: a folder's items follow it. Ends at the first entry with a problem.
bool Walk(const std::string &root, const std::string &relative, std::vector<FOLDERITEM> &items, std::string &error)
{
    std::string folder = relative.empty() ? root : root + "/" + relative;
    std::vector<FOLDERENTRY> entries;
    if (!ReadFolder(folder, entries, error))
        return false;
    size_t self = items.size() - (relative.empty() ? 0 : 1);
    for (const FOLDERENTRY &entry : entries) {
        FOLDERITEM item;
        item.Name = relative.empty() ? entry.Name : relative + "/" + entry.Name;
        if (!entry.Problem.empty()) {
            error = root + "/" + item.Name + ": " + entry.Problem;
            return false;
        }
        item.ModTime = entry.ModTime;
        item.IsFolder = entry.IsFolder;
        item.Size = entry.Size;
        items.push_back(item);
        if (item.IsFolder && !Walk(root, item.Name, items, error))
            return false;
    }
    if (entries.empty() && !relative.empty())
        items[self].IsEmptyFolder = true;
    return true;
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
