// Which quiz file each merged card came from, by its title, for the outputs that name the
// author's quizzes: the book's title and its contents.
#pragma once

#include <string>
#include <vector>

// One quiz file's share of the merged cards.
struct QuizPart {
    std::string title;  // UTF-8, from the header as a reader converts it; may be empty
    std::string file;   // the file's name in the folder
    int firstCard = 0;  // the slot of its first card
    int cards = 0;      // its complete cards
};

// The title that names the quizzes of a folder: the title of its only quiz file with
// cards, or the one that all its quiz files with cards carry; empty when they differ or
// have none.
std::string SharedTitle(const std::vector<QuizPart>& parts);

// The quizzes whose cards stand in the slots from `first` up to `end`: their titles (a
// file without a title by its name) in merge order, each once, joined by ", ".
std::string QuizzesOfCards(const std::vector<QuizPart>& parts, int first, int end);
