/*
 * Cuts card texts to whole UTF-8 characters that fit a slot, and zeroes whole stores.
 */
#include "core/card_store.h"

#include <cstring>

#include "core/text_convert.h"

bool StoreCardText(char* slot, const char* text) {
    const std::string_view whole(text, std::strlen(text));
    const std::size_t length = Utf8PrefixLength(whole, kMaxTextLength);
    std::memcpy(slot, text, length);
    // At most 255, so the NUL stays inside the slot.
    slot[length] = '\0';
    return length == whole.size();
}

void ClearCardStore(CardStore& cards) {
    std::memset(&cards, 0, sizeof cards);
}
