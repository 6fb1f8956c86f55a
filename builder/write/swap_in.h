// Putting outputs that are written whole in place of the earlier ones, in a way that can
// be taken back until the last one is in place.
#pragma once

#include <string>

#include "builder/common/result.h"
#include "builder/write/system_calls.h"

// How one output went in, so that it can be taken back and the earlier one removed.
struct Placement {
    enum class Way {
        kNew,          // no earlier output: the staged one was renamed in
        kExchanged,    // the staged name now holds the earlier output
        kLinkedAside,  // the earlier file has a second name, `aside`
        kMovedAside,   // the earlier folder, or file where there are no links, is at `aside`
    };
    Way way = Way::kNew;
    std::string staged;
    std::string target;
    std::string aside;
};

// Puts the file or folder `staged` of the open folder `folder` (at `folderPath`) in place
// of `target`. Swaps the two atomically where the file system can (RENAME_EXCHANGE). Where
// it cannot, the earlier output is kept under a second name, or moved aside, until the
// caller is done.
Result<> PutInPlace(int folder, const std::string& folderPath, const std::string& staged,
                    const std::string& target, Placement& placement,
                    const SystemCalls& calls = RealSystemCalls());

// Puts the earlier output back; the staged one is left under its unfinished name.
void TakeBack(int folder, const Placement& placement, const SystemCalls& calls = RealSystemCalls());

// Removes what still holds the earlier output once every output is in place.
void RemoveEarlier(int folder, const Placement& placement,
                   const SystemCalls& calls = RealSystemCalls());
