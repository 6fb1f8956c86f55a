// Lists the entries of a folder whose names end in an extension, in a fixed order.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct DirectoryEntry {
    std::string name;  // the entry's name, as the file system spells it
    std::string path;  // folder + '/' (unless the folder ends with one) + name
};

// The entries of `folder` (absolute or relative to the current directory) whose name ends
// in `extension` (such as ".sqa") without regard to ASCII case, directories included,
// "." and ".." never. Ordered by name without regard to ASCII case, ties by bytes, so the
// result never depends on the file system's own order. Empty when the folder cannot be
// read; `readable` (when given) tells which.
std::vector<DirectoryEntry> FindEntriesWithExtension(const std::string& folder,
                                                     std::string_view extension,
                                                     bool* readable = nullptr);

// The entries of `folder` whose name `wanted` accepts, "." and ".." never, in the order of
// FindEntriesWithExtension.
std::vector<DirectoryEntry> FindEntries(const std::string& folder,
                                        const std::function<bool(std::string_view name)>& wanted,
                                        bool* readable = nullptr);

// Whether `name` ends in `extension` without regard to ASCII case, as the listing matches.
bool NameHasExtension(std::string_view name, std::string_view extension);

// Compares two names as the listing orders them: ASCII case folded first, then bytes.
bool ListingOrderLess(std::string_view left, std::string_view right);

}  // namespace platform
