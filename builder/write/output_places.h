// Whether the places of a create's outputs can take them: the one rule that the plan (and
// so the check) and the write stage apply, so that a check without findings is a create
// that writes.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "builder/common/result.h"
#include "builder/write/earlier_tree.h"
#include "builder/write/system_calls.h"

// Whether a create may write its outputs into the folder at `folderPath`: the files named
// `files` and, when `tree`, the EPUB tree. Refused with the create's message: the folder
// cannot be written; an output's place holds a folder, a link, a named pipe, a device or a
// socket where a file goes, or anything but a folder where the tree goes; a leftover of
// an unfinished create is not a file or folder of the builder's, or is another user's
// (unless a create of theirs that still runs is writing it); the earlier tree holds
// what a create cannot carry over or remove (see ListEarlierTree), or an entry of a kind
// that clashes with the book's (CheckTreeKinds, with the names that `treeNames` lists when
// there is an earlier tree). Without `walkTree`, the earlier tree's entries are left to the
// write stage.
Result<> CheckOutputPlaces(const std::string& folderPath, const std::vector<std::string>& files,
                           bool tree,
                           const std::function<std::vector<std::string>()>& treeNames = {},
                           bool walkTree = true);

// The same, without the walk of the earlier tree, which the write stage makes anyway.
// `calls` ask whether the writer of another user's leftover still runs.
Result<> CheckOutputPlacesAt(int folder, const std::string& folderPath,
                             const std::vector<std::string>& files, bool tree,
                             const SystemCalls& calls = RealSystemCalls());

// Whether the earlier tree's entries `earlier` (of the tree at `treePath`) can give way to
// a tree of the files `names` (relative to the tree, '/'-separated). Refused with the
// create's message, naming the first entry of the wrong kind: a folder where the book
// writes a file, or anything but a folder or a link where the book needs a folder. The
// author's entry would be lost, so a create takes neither place.
Result<> CheckTreeKinds(const std::vector<TreeEntry>& earlier,
                        const std::vector<std::string_view>& names, const std::string& treePath);

// Whether an entry named as a create's unfinished work is one that the builder can have
// made: a file or a folder, never a link or anything else.
bool IsBuildersLeftover(const struct stat& status);

// Whether such an entry is one that a create may recover or remove: the builder's kind, and
// the user's own. Another user's is never taken in, whatever its name says.
bool IsOwnLeftover(const struct stat& status);
