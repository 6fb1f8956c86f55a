// The cards of a folder as the text files that other flash-card programs import.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class ExportFormat {
    kAnki,       // Anki's plain-text import (2.1.54 and later), with its header lines
    kMnemosyne,  // Mnemosyne's tab-separated import
    kQuizlet,    // Quizlet's import: term, tab, definition
    kStudy,      // this kit's study page for phones (builder/render/study_page.h), not text
};

// The format of a name on the command line: "anki", "mnemosyne", "quizlet" or "study".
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
    std::string text;  // UTF-8, no byte order mark
    int cards = 0;     // the cards written
    std::vector<ExportNote> notes;
};

// The cards, in their order, as a file of the format. `deckName` names the deck (the
// folder's name).
ExportText ExportCards(ExportFormat format, std::string_view deckName,
                       const std::vector<ExportCard>& cards);
