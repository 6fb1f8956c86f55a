// A dialog described as a table of controls, the way a dialog resource lists them:
// positions and sizes in dialog units, template order = tab order.
#pragma once

#include <span>

namespace dialog {

// Command ids with a fixed meaning to every dialog.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdStatic = -1;  // a control nobody addresses

enum class ControlKind {
    kPushButton,
    kDefaultPushButton,  // Enter presses it when no push button has the focus
    kEdit,
    kStatic,
    kCheckBox,      // automatic: a click toggles it
    kDropDownList,  // combo box that offers its entries only, no typing
};

// Style bits of a control; several combine.
enum ControlStyle : unsigned {
    kNoStyle = 0,
    kTabStop = 1u << 0,
    kHidden = 1u << 1,
    kDisabled = 1u << 2,  // disabled when the dialog opens
    kReadOnly = 1u << 3,
    kBorder = 1u << 4,
    kAutoHorizontalScroll = 1u << 5,
    kPassword = 1u << 6,      // typed characters shown masked
    kRightAligned = 1u << 7,  // text aligned to the right edge
    kGroup = 1u << 8,
    kVerticalScroll = 1u << 9,
};

struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* text;         // UTF-8
    int x, y, width, height;  // dialog units; a drop-down list's height includes its list
    unsigned styles;
};

// Style bits of the dialog's own window.
enum DialogStyle : unsigned {
    kNoDialogStyle = 0,
    kMinimizeBox = 1u << 0,
    kAppWindow = 1u << 1,  // shown in the taskbar
};

struct DialogTemplate {
    int id;
    const char* caption;  // UTF-8
    int width, height;    // dialog units
    const char* fontFace;
    int fontPointSize;
    unsigned styles;
    std::span<const ControlTemplate> controls;
};

}  // namespace dialog
