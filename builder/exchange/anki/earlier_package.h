// The ids that an earlier package of the same folder gave its notes and cards, read back
// from the package that an export is about to replace. Mnemosyne keeps a card under the id
// it had in the package, and adds a second card for a new id: a card keeps its id from one
// export to the next, while a card that no earlier package held gets an id of its own time.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct EarlierIds {
    std::int64_t note = 0;
    std::int64_t card = 0;
};

struct PackageHistory {
    std::int64_t now = 0;  // seconds since 1970: no id or time of the package is later
    std::map<std::string, EarlierIds> byGuid;  // the notes of this kit's note type
};

// The ids of the package at `path`, when it is one that this kit wrote; none when there is
// no such file or it cannot be read as one (it is then replaced as any other file).
std::map<std::string, EarlierIds> EarlierPackageIds(const std::string& path);
