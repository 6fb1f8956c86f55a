// Arrow keys on a button move the focus within the button's group: the controls from one
// that starts a group (or the first control) up to the next that starts one, in template
// order, wrapping around. Controls without a tab stop count too.
#pragma once

#include <cstddef>
#include <span>

namespace dialog {

struct GroupMember {
    bool startsGroup;
    bool canTakeFocus;  // visible, enabled and not a label
};

// The control the focus moves to from `current`; `current` itself when no other control of
// its group can take the focus.
std::size_t NextInGroup(std::span<const GroupMember> controls, std::size_t current, bool forward);

}  // namespace dialog
