// The stand-alone browser page that drills the merged cards.
#pragma once

#include <string>
#include <string_view>

#include "builder/render/book_model.h"

// The page, output name + ".html": UTF-8 with a byte order mark and bare line feeds.
std::string BrowserPage(const BookModel& model);

// A stored text made safe to stand between the double quotes of a script string inside
// an HTML script element.
std::string EscapeScriptString(std::string_view text);
