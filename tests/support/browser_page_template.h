// The browser page that tests keep byte for byte is one page of 25 cards; every other
// expected page is that page with its own title, count and card lines.
#pragma once

#include <string>
#include <string_view>

// The kept page (tests/data/browser/page_25_cards.html), as bytes.
std::string KeptBrowserPage();

// The kept page with `title` (as it stands in markup), `count` and `cardLines` (the
// strq/stra lines, escaped, each ended by "\n") in place of its own.
std::string BrowserPageWith(std::string_view title, int count, std::string_view cardLines);
