// The dialog font: the template's face when the system has it, else a Japanese Gothic
// face, else the system's sans serif.
#pragma once

#include <QFont>

namespace dialog {

inline constexpr const char* kJapaneseGothicFallback = "IPAGothic";

QFont DialogFont(const char* face, int pointSize);

}  // namespace dialog
