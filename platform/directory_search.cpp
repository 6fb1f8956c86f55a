/*
 * Reads a folder with opendir and readdir, keeps the names that a predicate accepts and sorts them
 * with ASCII case folded. The search by extension is the general search with NameHasExtension as
 * its predicate. Matching and sorting share one case fold, so both take 'Q' and 'q' for the same
 * letter.
 */
#include "platform/directory_search.h"

#include <dirent.h>

#include <algorithm>
#include <memory>

namespace {

// Works on unsigned bytes, so bytes from 0x80 up sort after ASCII instead of as negative values.
unsigned char FoldAsciiCase(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};

}  // namespace

namespace platform {

bool NameHasExtension(std::string_view name, std::string_view extension) {
    // Without this check the subtraction below would wrap for a name shorter than the extension.
    if (name.size() < extension.size())
        return false;
    std::string_view tail = name.substr(name.size() - extension.size());
    return std::equal(tail.begin(), tail.end(), extension.begin(), [](char a, char b) {
        return FoldAsciiCase(static_cast<unsigned char>(a)) ==
               FoldAsciiCase(static_cast<unsigned char>(b));
    });
}

bool ListingOrderLess(std::string_view left, std::string_view right) {
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char a = FoldAsciiCase(static_cast<unsigned char>(left[i]));
        const unsigned char b = FoldAsciiCase(static_cast<unsigned char>(right[i]));
        if (a != b)
            return a < b;
    }
    // A name that is the start of the other comes first: "ab" before "ABC".
    if (left.size() != right.size())
        return left.size() < right.size();
    // Names that differ only in case still need a fixed order: "A" (0x41) before "a" (0x61).
    return left < right;
}

std::vector<DirectoryEntry> FindEntriesWithExtension(const std::string& folder,
                                                     std::string_view extension, bool* readable) {
    return FindEntries(
        folder, [extension](std::string_view name) { return NameHasExtension(name, extension); },
        readable);
}

std::vector<DirectoryEntry> FindEntries(const std::string& folder,
                                        const std::function<bool(std::string_view name)>& wanted,
                                        bool* readable) {
    std::vector<DirectoryEntry> entries;
    std::unique_ptr<DIR, DirectoryCloser> directory(opendir(folder.empty() ? "." : folder.c_str()));
    if (readable)
        *readable = directory != nullptr;
    if (!directory)
        return entries;

    // An empty folder opens "." but adds no prefix, so the paths stay bare names.
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + '/';
    while (const dirent* entry = readdir(directory.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (!wanted(name))
            continue;
        entries.push_back({std::string(name), prefix + std::string(name)});
    }
    std::sort(entries.begin(), entries.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
        return ListingOrderLess(a.name, b.name);
    });
    return entries;
}

}  // namespace platform
