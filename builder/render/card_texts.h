// Card texts as the outputs read them: views into the card store's slots, which outlive
// every output made from them.
#pragma once

#include <cstring>
#include <string_view>

#include "core/quiz_limits.h"

// The text held in a slot: up to its NUL, and never past the slot's end.
inline std::string_view SlotText(const char* slot) {
    return {slot, strnlen(slot, kTextBytes)};
}

// One card's two texts.
struct CardTexts {
    std::string_view question;
    std::string_view answer;
};
