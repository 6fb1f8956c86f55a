// The name that every output of a create takes: the folder's own name.
#pragma once

#include <string>
#include <string_view>

#include "builder/common/result.h"

// The folder that a folder text names: absolute, with "." and ".." resolved, a relative
// text taken from `startDirectory` (the directory the program started in, taken once, so
// that a relative folder means the same folder on every create of the run).
std::string ResolveFolder(std::string_view startDirectory, std::string_view folderText);

// The output name: the last component of the resolved folder, so "." gives the name of the
// start directory. Empty for "/" and for an empty text.
std::string OutputNameFromFolder(std::string_view startDirectory, std::string_view folderText);

// Whether `name` can name the outputs; why not shows the first byte that stands in the way
// as \xNN.
Result<> CheckOutputName(std::string_view name);
