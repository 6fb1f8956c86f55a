/*
 * Builds on disk a folder of quiz files that together hold kMaxCards cards. One card number runs
 * on through the files and into both texts of each card, so no two cards are alike. Odd files get
 * UTF-8 texts and the QAU header, even ones single-byte accented letters and the QA header, so
 * header and texts must follow the same flag.
 */
#include "bench/limit_folder.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/quiz_limits.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSourceFiles = 6;

// Card texts of the lengths authors write: a short question, a longer answer, some
// letters beyond ASCII in the legacy files and Japanese in the UTF-8 ones.
std::string QuestionText(int card, bool utf8) {
    std::string text = utf8 ? "\xE5\x8D\x98\xE8\xAA\x9E " : "Quel est le mot pour ";
    text += std::to_string(card);
    // The literal is split because a hex escape takes in every hex digit after it: unsplit, the c
    // of "cole" would join \xE9.
    text += utf8 ? " \xE3\x81\xAF\xEF\xBC\x9F"
                 : " \xE0 l'\xE9"
                   "cole ?";
    return text;
}

std::string AnswerText(int card, bool utf8) {
    std::string text = utf8 ? "answer " : "la r\xE9ponse ";
    text += std::to_string(card);
    text += utf8
                ? ": \xE6\x9C\xAC\xE3\x82\x92\xE8\xAA\xAD\xE3\x82\x80 (to read a book), "
                  "\xE6\x89\x8B\xE7\xB4\x99\xE3\x82\x92\xE6\x9B\xB8\xE3\x81\x8F (to write a letter)"
                : " : <b>\xE9t\xE9</b> et <i>hiver</i>, les saisons de l'ann\xE9"
                  "e";
    return text;
}

}  // namespace

std::string MakeLimitFolder() {
    std::string pattern = (fs::temp_directory_path() / "limit-folder-XXXXXX").string();
    // mkdtemp writes the final name into pattern itself, so the folder path can only be built
    // after it.
    if (mkdtemp(pattern.data()) == nullptr)
        std::abort();
    const std::string folder = pattern + "/limit";
    fs::create_directory(folder);
    int card = 0;
    for (int file = 0; file < kSourceFiles; ++file) {
        const bool utf8 = file % 2 == 1;
        std::string text = utf8 ? "QAU part\n\n" : "QA  part\n\n";
        // The first files take the remainder: 6001 cards over 6 files is 1000 each with 1 left, so
        // file 0 gets 1001.
        const int cards = kMaxCards / kSourceFiles + (file < kMaxCards % kSourceFiles ? 1 : 0);
        for (int i = 0; i < cards; ++i, ++card)
            text += QuestionText(card, utf8) + "\n" + AnswerText(card, utf8) + "\n";
        std::ofstream(folder + "/part" + std::to_string(file) + ".sqa", std::ios::binary) << text;
    }
    return folder;
}
