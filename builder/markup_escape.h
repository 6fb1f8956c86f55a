// Text that stands inside markup (an element's content or an attribute value).
#pragma once

#include <string>
#include <string_view>

// `text` with & < > " written as character references; every other byte unchanged.
std::string EscapeMarkup(std::string_view text);
