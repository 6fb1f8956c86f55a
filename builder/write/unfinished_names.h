// Names of what a create writes before it puts its outputs in place. Each name holds the
// process id of its writer, so that a later create can tell the leftovers of a killed one
// from the work of one that still runs; no listing of quiz files takes them.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

enum class UnfinishedKind {
    kFile,         // ".zandel-unfinished-<pid>-<attempt>.tmp": an output, or an earlier one
    kTree,         // ".zandel-unfinished-<pid>-<attempt>.tree": a fresh tree, or an earlier one
    kEarlierTree,  // ".zandel-earlier-<pid>-<attempt>.tree": the earlier tree, set aside
};

// The name of this process's `attempt`-th unfinished thing of that kind.
std::string UnfinishedName(UnfinishedKind kind, int attempt);

struct UnfinishedOwner {
    UnfinishedKind kind;
    pid_t writer;
};

// Whose unfinished thing `name` is, or nothing when it is a name of any other form.
std::optional<UnfinishedOwner> OwnerOfUnfinished(std::string_view name);
