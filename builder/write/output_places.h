// Whether the places of a create's outputs can take them: the one rule that the plan (and
// so the check) and the write stage apply, so that a check without findings is a create
// that writes.
#pragma once

#include <string>
#include <vector>

#include "builder/common/result.h"

// Whether a create may write its outputs into the folder at `folderPath`: the files named
// `files` and, when `tree`, the EPUB tree. Refused with the create's message: the folder
// cannot be written; an output's place holds a folder, a link, a named pipe, a device or a
// socket where a file goes, or anything but a folder where the tree goes; a leftover of
// an unfinished create is not a file or folder of the builder's; the earlier tree holds
// what a create cannot carry over or remove (see ListEarlierTree).
Result<> CheckOutputPlaces(const std::string& folderPath, const std::vector<std::string>& files,
                           bool tree);

// The same, without the walk of the earlier tree, which the write stage makes anyway.
Result<> CheckOutputPlacesAt(int folder, const std::string& folderPath,
                             const std::vector<std::string>& files, bool tree);

// Whether an entry named as a create's unfinished work is one that the builder can have
// made: a file or a folder, never a link or anything else.
bool IsBuildersLeftover(const struct stat& status);
