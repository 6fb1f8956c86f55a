// Text as a JSON string, written by one writer for the two places the kit writes JSON: the
// study page's data block and the collection of an Anki package.
#pragma once

#include <string>
#include <string_view>

enum class JsonStringUse {
    // Inside an HTML data block (<script type="application/json">), where the HTML parser
    // ends the block at the first "</script" and a "<!--" changes how it looks for that end:
    // control characters as \n, \r, \t or \u00XX, each sequence that is not UTF-8 as U+FFFD,
    // and every '<' that could end the block or change how it ends: "</" as "<\/" and "<!"
    // as "\u003c!". A '<' before anything else stays, as the allowed markup of card texts
    // ("<b>") is full of them and each escape would cost five bytes a tag: without "<!--" no
    // "<script" counts, and without "</" no end tag forms.
    kHtmlDataBlock,
    // In a database's text column: every control character and DEL as \u00XX, every other
    // byte as it is.
    kDatabase,
};

// Appends `text` as a JSON string, quotes included, '"' and '\' escaped. JSON.parse reads
// back exactly the text (the UTF-8 of it, for the data block). The data block's rules by
// default, as they are safe wherever the string stands.
void AppendJsonString(std::string& out, std::string_view text,
                      JsonStringUse use = JsonStringUse::kHtmlDataBlock);
