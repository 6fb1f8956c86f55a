// Paths as the builder composes and reads them, without touching the disk.
#pragma once

#include <string>
#include <string_view>

// `folder` + '/' + `name`, without doubling a separator that `folder` already ends with.
std::string JoinPath(std::string_view folder, std::string_view name);

// `path` with every "." component and empty component (doubled or trailing '/') left out
// and every ".." taking away the component before it, as the shell's cd reads a path. An
// absolute path stays absolute ("/.." is "/"); a relative path keeps the ".." components
// that reach above its start. Empty when nothing is left of a relative path.
std::string LexicallyNormalPath(std::string_view path);

// The last component of a path that LexicallyNormalPath gave: empty for "/" and for a
// last component of "." or "..", which name no folder of their own.
std::string LastPathName(std::string_view normalPath);

// What follows the last '/' of any path, taken as it stands (the whole path when it holds
// no '/'): the name of a listed entry or of a file given on the command line.
std::string LastPathComponent(std::string_view path);
