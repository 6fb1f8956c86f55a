// The name that every output of a create takes: the folder's own name.
#pragma once

#include <string>
#include <string_view>

// `path` with every "." component and empty component (doubled or trailing '/') left out
// and every ".." taking away the component before it, as the shell's cd reads a path. An
// absolute path stays absolute ("/.." is "/"); a relative path keeps the ".." components
// that reach above its start. Empty when nothing is left of a relative path.
std::string LexicallyNormalPath(std::string_view path);

// The last component of a path that LexicallyNormalPath gave: empty for "/" and for a
// last component of "." or "..", which name no folder of their own.
std::string LastPathName(std::string_view normalPath);

// The folder that a folder text names: absolute, with "." and ".." resolved, a relative
// text taken from `startDirectory` (the directory the program started in, taken once, so
// that a relative folder means the same folder on every create of the run).
std::string ResolveFolder(std::string_view startDirectory, std::string_view folderText);

// The output name: the last component of the resolved folder, so "." gives the name of the
// start directory. Empty for "/" and for an empty text.
std::string OutputNameFromFolder(std::string_view startDirectory, std::string_view folderText);

// The merged quiz file's name in the source folder: "e_" + output name + ".sqa".
std::string MergedQuizName(std::string_view outputName);

// Empty when `name` can name the outputs; otherwise why not, showing the first byte
// that stands in the way as \xNN.
std::string OutputNameRefusal(std::string_view name);
