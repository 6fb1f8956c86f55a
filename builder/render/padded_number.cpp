/*
 * Collects the digits from last to first, then appends the padding and the digits in reverse. A
 * minus sign counts towards the width: -5 at width 4, padded with spaces, has two spaces before
 * it.
 */
#include "builder/render/padded_number.h"

void AppendPaddedNumber(std::string& out, int value, int width, char pad) {
    char digits[16];
    int length = 0;
    // Negated as unsigned, because the lowest int has no positive counterpart.
    unsigned magnitude =
        value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        digits[length++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        digits[length++] = '-';
    for (int i = length; i < width; ++i)
        out += pad;
    while (length > 0)
        out += digits[--length];
}

std::string PaddedNumber(int value, int width, char pad) {
    std::string text;
    AppendPaddedNumber(text, value, width, pad);
    return text;
}
