// The viewer's resource identifiers: its two dialogs, its icon and their controls. The
// drill labels buttons by these numbers and the window's templates place them.
#pragma once

namespace viewer::resources {

inline constexpr int kMainDialogId = 102;
inline constexpr int kPasswordDialogId = 129;
inline constexpr int kProgramIconId = 128;

// Controls of the main window.
inline constexpr int kLine1 = 1000;
inline constexpr int kLine2 = 1001;
inline constexpr int kLine3 = 1002;
inline constexpr int kStepForwardButton = 1003;
inline constexpr int kNextSectionButton = 1005;
inline constexpr int kStepBackButton = 1006;
inline constexpr int kPreviousSectionButton = 1007;
inline constexpr int kSectionList = 1008;
inline constexpr int kJumpButton = 1009;
inline constexpr int kStatusLine = 1010;
inline constexpr int kHintButton = 1011;
inline constexpr int kQaButton = 1012;
inline constexpr int kShuffleButton = 1013;

// Controls of the password prompt.
inline constexpr int kPasswordField = 1010;

}  // namespace viewer::resources
