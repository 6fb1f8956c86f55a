// The stand-alone browser page that drills the merged cards.
#pragma once

#include <string>
#include <string_view>

#include "builder/write_status.h"

// Writes outputName + ".html" into `sourceFolder` from the cards of g_cardStore: UTF-8
// with a byte order mark and bare line feeds. `outputName` is UTF-8. An earlier page is
// replaced only once the new one is whole on the disk.
WriteStatus WriteBrowserPage(const std::string& sourceFolder, const char* outputName);

// A stored text made safe to stand between the double quotes of a script string inside
// an HTML script element.
std::string EscapeScriptString(std::string_view text);
