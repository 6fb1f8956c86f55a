// What names a quiz file: one rule for the listing, the viewer's start-up and every
// command that must not write over one.
#pragma once

#include <string_view>

inline constexpr std::string_view kQuizFileExtension = ".sqa";

// Whether `name` ends in ".sqa" without regard to ASCII case, as the folder listing finds
// quiz files.
bool IsQuizFileName(std::string_view name);
