// The EPUB tree of one create, written whole into a fresh folder beside the earlier tree.
#pragma once

#include <string>
#include <vector>

#include "builder/common/result.h"
#include "builder/write/output_set.h"
#include "builder/write/system_calls.h"

// Writes `tree` into a new folder of an unfinished name in `folder` (open, at
// `folderPath`), beside the earlier tree `kTreeFolder`; its name goes to `freshName`. Each
// file and folder takes the permissions and owner of the one of the same name in the
// earlier tree. The earlier tree is read without following a link (a link named as the
// tree is refused). The earlier tree's files that the builder does not write come along: a
// file is the builder's when its name is one of `tree`'s, or one of them with other digits
// (the page of a card beyond the new last one). On failure nothing is left, and the
// message names the file in the tree.
Result<> WriteFreshTree(int folder, const std::string& folderPath,
                        const std::vector<OutputFile>& tree, std::string& freshName,
                        const SystemCalls& calls = RealSystemCalls());
