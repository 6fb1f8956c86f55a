/*
 * Finds the current control's group by scanning both ways for group starts, then steps round it
 * until a control can take the focus.
 */
#include "platform/dialog/group_navigation.h"

namespace dialog {

std::size_t NextInGroup(std::span<const GroupMember> controls, std::size_t current, bool forward) {
    if (current >= controls.size()) {
        return current;
    }
    std::size_t first = current;
    while (first > 0 && !controls[first].startsGroup) {
        --first;
    }
    std::size_t end = current + 1;
    while (end < controls.size() && !controls[end].startsGroup) {
        ++end;
    }
    const std::size_t size = end - first;
    for (std::size_t step = 1; step < size; ++step) {
        const std::size_t offset = current - first;
        // Adding the size first keeps the unsigned value from wrapping: at offset 0 of 4, one step
        // back is (0 + 4 - 1) % 4 = 3.
        const std::size_t candidate =
            first + (forward ? (offset + step) % size : (offset + size - step) % size);
        if (controls[candidate].canTakeFocus) {
            return candidate;
        }
    }
    return current;
}

}  // namespace dialog
