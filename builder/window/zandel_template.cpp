/*
 * Describes the main window as data: its controls with their ids, captions, places and styles,
 * then the title, size and font. CZandelDlg gives the template to its base class and reaches the
 * controls through the same ids. The password field starts disabled to agree with the dialog's
 * option flag, which starts false and is toggled on each click rather than read from the check
 * box.
 */
#include "builder/window/zandel_template.h"

#include <array>

namespace builder {

namespace {

using dialog::ControlKind;
using dialog::ControlTemplate;

// Common to both text fields; the password field adds its own two styles.
constexpr unsigned kEditStyles = dialog::kBorder | dialog::kAutoHorizontalScroll | dialog::kTabStop;

// Template order is the tab order.
constexpr std::array kControls = {
    ControlTemplate{dialog::kIdOk, ControlKind::kDefaultPushButton, "close", 178, 86, 50, 20,
                    dialog::kTabStop},
    ControlTemplate{dialog::kIdCancel, ControlKind::kPushButton, "X", 53, 1, 6, 6, dialog::kHidden},
    ControlTemplate{kFolderEditId, ControlKind::kEdit, "", 8, 36, 213, 13, kEditStyles},
    ControlTemplate{kBrowseButtonId, ControlKind::kPushButton, "...", 227, 35, 22, 16,
                    dialog::kTabStop},
    ControlTemplate{kCreateButtonId, ControlKind::kPushButton, "create", 76, 89, 57, 17,
                    dialog::kTabStop},
    ControlTemplate{kPasswordCheckId, ControlKind::kCheckBox, ".sqa file password (optional)", 20,
                    59, 94, 14, dialog::kTabStop},
    ControlTemplate{kPasswordEditId, ControlKind::kEdit, "", 122, 59, 90, 15,
                    kEditStyles | dialog::kDisabled | dialog::kPassword},
    ControlTemplate{dialog::kIdStatic, ControlKind::kStatic, "Import folder", 12, 24, 57, 8,
                    dialog::kNoStyle},
};

}  // namespace

// The controls must fit in 257 by 121: the browse button starts at 227 and is 22 wide, so it ends
// at 249 and leaves a margin of 8.
const dialog::DialogTemplate kZandelDialogTemplate{kZandelDialogId,
                                                   "Zandel",
                                                   257,
                                                   121,
                                                   "MS UI Gothic",
                                                   8,
                                                   dialog::kMinimizeBox | dialog::kAppWindow,
                                                   kControls};

}  // namespace builder
