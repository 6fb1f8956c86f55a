// The write stage: the only step of a create that writes to the disk.
#pragma once

#include <memory>
#include <string>

#include "builder/common/result.h"
#include "builder/write/create_lock.h"
#include "builder/write/earlier_removal.h"
#include "builder/write/output_set.h"
#include "builder/write/system_calls.h"

// Puts every output of `outputs` into `sourceFolder`. The only step of a create that
// writes to the disk.
//
// Every output is written whole before any is put in place: each file beside the one it
// replaces, the tree into a fresh folder beside the earlier one. A create killed at any
// moment leaves each output as it was or as it is now, whole; one that fails leaves every
// earlier output as it was. Afterwards the tree holds this create's files and the files of
// the earlier tree that the builder does not write (an author's own notes), and no page
// of an earlier, larger create. Each output keeps the permissions and owner of the one it
// replaces. Nothing is written through a link, and no link is followed out of the folder.
// A second create of the same folder by the same user waits until the first is done, as
// `waiting` says (CreateLock). `calls` are the system calls it makes: the system's own but
// in tests. When `earlierRemoval` is given, the earlier tree's names go on a thread that
// it then owns, and the outputs are in place when this returns: the caller says so at
// once and lets the removal end before it ends itself.
Result<> WriteOutputs(const std::string& sourceFolder, const OutputSet& outputs,
                      const SystemCalls& calls = RealSystemCalls(),
                      const CreateWaiting& waiting = {},
                      std::shared_ptr<const EarlierRemoval>* earlierRemoval = nullptr);
