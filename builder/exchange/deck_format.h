// The formats an export writes, by their names on the command line, and the writer of each.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "builder/common/result.h"
#include "builder/exchange/export_card.h"

enum class ExportFormat {
    kAnki,       // Anki's plain-text import (2.1.54 and later), with its header lines
    kApkg,       // an Anki package: a collection of Anki's schema 11 in a ZIP archive
    kMnemosyne,  // Mnemosyne's tab-separated import
    kQuizlet,    // Quizlet's import: term, tab, definition
    kStudy,      // this kit's study page for phones (builder/render/study_page.h), not text
    kStudyApp,   // the study page as an app for a web host (builder/render/study_app.h)
};

// The format of a name on the command line: "anki", "apkg", "mnemosyne", "quizlet",
// "study" or "study-app".
bool ExportFormatNamed(std::string_view name, ExportFormat& format);
std::string_view ExportFormatName(ExportFormat format);

// The cards, in their order, as a file of the format. `deckName` names the deck (the
// folder's name). An apkg takes its ids and times from `modified` (seconds since 1970),
// so that the same cards and time give the same bytes; the text formats hold no time. Only
// an apkg can be refused (its libraries failed); the study page and the study app are made
// from the book model by the export command, and are empty here.
Result<ExportText> ExportCards(ExportFormat format, std::string_view deckName,
                               const std::vector<ExportCard>& cards, std::int64_t modified = 0);
