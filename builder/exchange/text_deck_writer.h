// The cards of a folder as the text files that other flash-card programs import.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class ExportFormat {
    kAnki,       // Anki's plain-text import (2.1.54 and later), with its header lines
    kApkg,       // an Anki package: a collection of Anki's schema 11 in a ZIP archive
    kMnemosyne,  // Mnemosyne's tab-separated import
    kQuizlet,    // Quizlet's import: term, tab, definition
    kStudy,      // this kit's study page for phones (builder/render/study_page.h), not text
};

// The format of a name on the command line: "anki", "apkg", "mnemosyne", "quizlet" or
// "study".
bool ExportFormatNamed(std::string_view name, ExportFormat& format);
std::string_view ExportFormatName(ExportFormat format);

struct ExportCard {
    std::string question;  // as the merge stored it: UTF-8, one line
    std::string answer;
    std::string file;  // the source file's name in the folder
    std::size_t line = 0;
};

// Something of a card that the format cannot hold, at the card's place in its source file.
struct ExportNote {
    std::string file;
    std::size_t line = 0;
    std::string message;
};

struct ExportText {
    std::string text;  // UTF-8, no byte order mark; an apkg's bytes
    int cards = 0;     // the cards written
    std::vector<ExportNote> notes;
    std::string failure;  // why no file could be made (an apkg's libraries); else empty
};

// The cards, in their order, as a file of the format. `deckName` names the deck (the
// quizzes' title, or the folder's name). An apkg takes its ids and times from `modified`
// (seconds since 1970), so that the same cards and time give the same bytes, and its
// deck's description from `deckDescription`; the text formats hold neither.
ExportText ExportCards(ExportFormat format, std::string_view deckName,
                       const std::vector<ExportCard>& cards, std::int64_t modified = 0,
                       std::string_view deckDescription = {});

// Anki's tag for the cards of a source file: the name without ".sqa", each white space
// character of any kind made '_', as Anki splits tags at every one of them.
std::string AnkiTag(std::string_view file);

// Whether Anki leaves the card out: a note whose first field is empty is not imported.
bool AnkiLeavesOut(const ExportCard& card);
inline constexpr std::string_view kAnkiLeftOutNote =
    "card left out: Anki cannot import an empty question";
