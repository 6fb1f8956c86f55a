// The languages of a quiz folder's questions and answers, as its author declares them once
// in a small settings file beside the quiz files; the quiz files themselves stay as they are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The settings file, in the quiz folder:
//
//     questions: fr
//     answers: en
//
// "key: value" or "key = value" lines; blank lines and lines starting with "#" are passed
// over. Each value is a BCP 47 language tag ("fr", "en-GB", "zh-Hant", "ja").
inline constexpr std::string_view kLanguagesFileName = "sqa-languages.txt";
// A settings file is a few lines: one that is larger is not read.
inline constexpr std::size_t kMaxLanguagesFileBytes = 4096;
// The longest tag taken: a language, a script, a region and a variant (RFC 5646 4.4.1).
inline constexpr std::size_t kMaxLanguageTagBytes = 35;

struct LanguageDeclaration {
    std::string questions;  // BCP 47 tag in its usual case; empty where none is declared
    std::string answers;
    // What could not be taken, each at its line (0: the file as a whole): the check tells
    // each; a create takes what could be taken.
    struct Problem {
        std::size_t line = 0;
        std::string message;
    };
    std::vector<Problem> problems;
    bool any() const { return !questions.empty() || !answers.empty(); }
};

// `tag` as a well-formed BCP 47 language tag in its usual case ("en-GB", "zh-Hant-TW";
// "_" taken as "-"), or empty when it is not one.
std::string LanguageTag(std::string_view tag);

// The declaration that the text of a settings file makes.
LanguageDeclaration ParseLanguageDeclaration(std::string_view text);

// The declaration of the folder at `folder` (absolute, resolved): nothing when it holds no
// settings file. The file must be a regular file of at most kMaxLanguagesFileBytes, or a
// link that ends at one inside the folder; anything else is a problem and is not read.
LanguageDeclaration ReadLanguageDeclaration(const std::string& folder);
