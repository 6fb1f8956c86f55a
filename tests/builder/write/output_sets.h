// The outputs of a small create, as the write stage's tests hand them to it.
#pragma once

#include <string>

#include "builder/write/output_set.h"

// The outputs of a create named "set" with `pages` card pages, each byte telling which
// create wrote it.
OutputSet SetOf(int pages, const std::string& mark);
