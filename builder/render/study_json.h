// Text as a JSON string that stands inside an HTML data block
// (<script type="application/json">), where the HTML parser ends the block at the first
// "</script" and a "<!--" changes how it looks for that end.
#pragma once

#include <string>
#include <string_view>

// Appends `text` as a JSON string, quotes included: '"' and '\' escaped, control characters
// as \n, \r, \t or \u00XX, each sequence that is not UTF-8 as U+FFFD, and every '<' that
// could end the block or change how it ends: "</" as "<\/" and "<!" as "\u003c!". A '<'
// before anything else stays, as the allowed markup of card texts ("<b>") is full of them
// and each escape would cost five bytes a tag: without "<!--" no "<script" counts, and
// without "</" no end tag forms. JSON.parse reads back exactly the text.
void AppendJsonString(std::string& out, std::string_view text);
