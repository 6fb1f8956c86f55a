// The cards of a folder as an export takes them, and what it makes of them: the file of a
// format, with a note for each card that the format cannot hold as it is.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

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
};
