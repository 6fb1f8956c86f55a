// The dialog font: the template's face when the system has it, else a Japanese Gothic
// face, else the system's sans serif.
#pragma once

#include <QFont>

namespace dialog {

// The proportional face of fonts-ipafont-gothic: the desktop's UI Gothic is proportional
// too, and a fixed-width face makes Latin labels outgrow controls sized in dialog units.
inline constexpr const char* kJapaneseGothicFallback = "IPAPGothic";

QFont DialogFont(const char* face, int pointSize);

}  // namespace dialog
