/*
 * Describes both dialogs as constant tables, from which the dialog classes are built by passing a
 * template to their base. The control ids tie each row to the message maps and data exchange, and
 * the initial captions also serve as keys for the spoken names. Changing an id or a caption
 * therefore affects code beyond the layout.
 */
#include "viewer/window/viewer_templates.h"

#include <array>

namespace viewer::resources {

namespace {

using dialog::ControlKind;
using dialog::ControlTemplate;
using namespace dialog;

// Shared by the three card lines, whose text can be scrolled but not edited. The second line adds
// kTabStop, which makes it the only one of them marked as a tab stop.
constexpr unsigned kTextLine = kReadOnly | kBorder | kAutoHorizontalScroll;

// Template order is tab order.
constexpr std::array kMainControls = {
    ControlTemplate{kStepForwardButton, ControlKind::kPushButton, ">", 190, 64, 38, 19, kTabStop},
    ControlTemplate{kNextSectionButton, ControlKind::kPushButton, ">>", 234, 64, 16, 19, kTabStop},
    ControlTemplate{kHintButton, ControlKind::kPushButton, "HINT", 257, 65, 23, 16, kTabStop},
    ControlTemplate{kQaButton, ControlKind::kPushButton, "QA", 3, 63, 18, 19, kTabStop},
    ControlTemplate{kShuffleButton, ControlKind::kPushButton, "N", 24, 63, 34, 19, kTabStop},
    ControlTemplate{kPreviousSectionButton, ControlKind::kPushButton, "<<", 147, 64, 16, 19,
                    kTabStop},
    ControlTemplate{kStepBackButton, ControlKind::kPushButton, "<", 167, 64, 19, 19, kTabStop},
    ControlTemplate{kSectionList, ControlKind::kDropDownList, "", 302, 66, 49, 205,
                    kVerticalScroll},
    ControlTemplate{kJumpButton, ControlKind::kPushButton, "→", 355, 64, 14, 17, kNoStyle},
    ControlTemplate{kLine1, ControlKind::kEdit, "", 1, 8, 376, 13, kTextLine},
    ControlTemplate{kLine2, ControlKind::kEdit, "", 1, 25, 376, 13, kTextLine | kTabStop},
    ControlTemplate{kLine3, ControlKind::kEdit, "", 1, 46, 376, 13, kTextLine},
    ControlTemplate{kIdOk, ControlKind::kDefaultPushButton, "OK", 271, 0, 11, 6, kHidden},
    ControlTemplate{kIdCancel, ControlKind::kPushButton, "X", 290, 0, 6, 6, kHidden},
    ControlTemplate{kStatusLine, ControlKind::kEdit, "", 64, 69, 74, 14, kReadOnly | kRightAligned},
};

// OK is the default button, so Enter in the field can confirm the password. Cancel is present but
// hidden.
constexpr std::array kPasswordControls = {
    ControlTemplate{kIdStatic, ControlKind::kStatic, "password", 23, 13, 68, 13, kGroup},
    ControlTemplate{kPasswordField, ControlKind::kEdit, "", 21, 28, 145, 15,
                    kPassword | kBorder | kTabStop | kAutoHorizontalScroll},
    ControlTemplate{kIdOk, ControlKind::kDefaultPushButton, "OK", 68, 48, 50, 14, kTabStop},
    ControlTemplate{kIdCancel, ControlKind::kPushButton, "キャンセル", 158, 7, 13, 14, kHidden},
};

}  // namespace

// The controls are laid out within 382 by 88: a card line starts at 1 and is 376 wide, ending at
// 377, and the tallest buttons start at 64 and end at 83. The section list's height of 205 goes
// past the window because, as in Windows dialog templates, it includes the opened list.
const DialogTemplate kMainDialog{
    kMainDialogId, "Mirvo", 382, 88, "MS UI Gothic", 8, kMinimizeBox | kAppWindow, kMainControls};

// The password field ends at 21 + 145 = 166 of 191 across, and OK at 48 + 14 = 62 of 69 down.
const DialogTemplate kPasswordDialog{
    kPasswordDialogId, "password", 191, 69, "MS Shell Dlg", 8, kNoDialogStyle, kPasswordControls};

}  // namespace viewer::resources
