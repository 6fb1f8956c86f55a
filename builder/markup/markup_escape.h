// Text that stands inside XML or HTML markup: element content or a double-quoted
// attribute value.
#pragma once

#include <string>
#include <string_view>

// Appends `text` to `out` with & < > " written as entity references; every other byte,
// UTF-8 sequences included, passes unchanged.
void AppendEscapedMarkup(std::string& out, std::string_view text);

std::string EscapeMarkup(std::string_view text);
