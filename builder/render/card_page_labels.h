// What a screen reader says before each part of a packaged book's card page, in the book's
// language: the pages show no such words, so the labels live in the accessibility tree.
#pragma once

#include <string_view>

struct CardPageLabels {
    std::string_view passedQuestion;
    std::string_view passedAnswer;
    std::string_view position;
    std::string_view nextQuestion;
};

// The labels for a BCP 47 primary language ("ja", "de"); English for a language that has
// no labels of its own, and for "und".
CardPageLabels CardPageLabelsFor(std::string_view language);
