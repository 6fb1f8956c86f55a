/*
 * Turns the list of quiz parts into names for the book, passing over parts without cards in both
 * functions.
 */
#include "builder/render/quiz_parts.h"

#include <algorithm>

std::string SharedTitle(const std::vector<QuizPart>& parts) {
    // A file without cards adds nothing to the book, its title included.
    const auto withCards = [](const QuizPart& part) { return part.cards > 0; };
    const auto first = std::find_if(parts.begin(), parts.end(), withCards);
    if (first == parts.end())
        return {};
    const std::string& title = first->title;
    const bool shared = std::all_of(parts.begin(), parts.end(), [&](const QuizPart& part) {
        return !withCards(part) || part.title == title;
    });
    // Quizzes that all lack a title share the empty one, which reads the same as no shared title.
    return shared ? title : std::string();
}

std::string QuizzesOfCards(const std::vector<QuizPart>& parts, int first, int end) {
    std::string named;
    std::vector<const std::string*> told;
    for (const QuizPart& part : parts) {
        // Both ranges exclude their end: a part with firstCard 10 and 5 cards fills slots 10 to
        // 14, so it counts for `first` 14 but not for 15.
        if (part.cards == 0 || part.firstCard + part.cards <= first || part.firstCard >= end)
            continue;
        const std::string& name = part.title.empty() ? part.file : part.title;
        // Compares the texts, not the pointers, so two files with the same title are named once.
        if (std::any_of(told.begin(), told.end(),
                        [&name](const std::string* earlier) { return *earlier == name; }))
            continue;
        told.push_back(&name);
        if (!named.empty())
            named += ", ";
        named += name;
    }
    return named;
}
