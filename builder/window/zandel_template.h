// Dialog resource 102 of the builder: the main window's controls.
#pragma once

#include "platform/dialog/dialog_template.h"

namespace builder {

inline constexpr int kZandelDialogId = 102;
inline constexpr int kProgramIconId = 128;

inline constexpr int kCreateButtonId = 1004;
inline constexpr int kFolderEditId = 1005;
inline constexpr int kBrowseButtonId = 1006;
inline constexpr int kPasswordCheckId = 1007;
inline constexpr int kPasswordEditId = 1008;

extern const dialog::DialogTemplate kZandelDialogTemplate;

}  // namespace builder
