// The earlier EPUB tree as a create finds it: what it holds, and whether a create can carry
// its author's files over and remove the rest.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

struct TreeEntry {
    std::string path;  // relative to the tree's folder
    struct stat status;
};

// Lists every entry below the open folder `tree` (the earlier tree, at `treePath`), each
// folder before what it holds, without following a link. Empty when a create can take
// over the tree; else the create's message, naming the first entry it could not carry or
// remove: a folder it cannot list or change, a file it cannot read, a named pipe, device or
// socket, a path too long to name from the tree's folder.
std::string ListEarlierTree(int tree, const std::string& treePath, std::vector<TreeEntry>& entries);
