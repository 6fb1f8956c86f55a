// The stand-alone browser page that drills the merged cards.
#pragma once

#include <string>
#include <string_view>

#include "builder/render/book_model.h"

// The page, output name + ".html": UTF-8 with a byte order mark and bare line feeds. Where
// the folder declares the languages of its sides (BCP 47 tags, or empty), the script marks
// each line of the drill with the language of the side that it shows.
std::string BrowserPage(const BookModel& model, std::string_view questionLanguage = {},
                        std::string_view answerLanguage = {});

// A stored text made safe to stand between the double quotes of a script string inside
// an HTML script element.
std::string EscapeScriptString(std::string_view text);
