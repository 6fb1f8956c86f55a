// Numbers as the books print them: page numbers, section numbers, status lines.
#pragma once

#include <string>

// Appends `value` in decimal, padded on the left with `pad` to `width` characters; a
// wider number is written in full.
void AppendPaddedNumber(std::string& out, int value, int width, char pad);
std::string PaddedNumber(int value, int width, char pad);
