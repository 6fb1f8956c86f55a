// Loads a plain quiz file with the viewer's loader and writes the builder's browser page
// from its cards, for the tests that open the page in a browser.
#include <cstdio>
#include <memory>

#include <string>

#include "builder/common/path_name.h"
#include "builder/render/book_model.h"
#include "builder/render/browser_page.h"
#include "builder/write/file_output.h"
#include "core/card_store.h"
#include "core/quiz_loader.h"

int main(int argc, char** argv) {
    // The languages of the two sides, as a folder's settings file declares them.
    if (argc != 4 && argc != 6) {
        std::fprintf(stderr,
                     "usage: browser_page_maker QUIZ_FILE OUTPUT_FOLDER OUTPUT_NAME "
                     "[QUESTION_LANGUAGE ANSWER_LANGUAGE]\n");
        return 2;
    }
    std::FILE* quiz = std::fopen(argv[1], "rb");
    if (quiz == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const auto reader = std::make_unique<QuizReader>();
    if (LoadQuizFile(
            quiz, [](const char*) { return true; }, *reader) != LoadResult::kLoaded) {
        std::fprintf(stderr, "%s: not loaded\n", argv[1]);
        return 1;
    }
    const std::string name = argv[3];
    const Result<> status = ReplaceFileWhole(
        JoinPath(argv[2], name + ".html"),
        argc == 6 ? BrowserPage(MakeBookModel(reader->cards, name), argv[4], argv[5])
                  : BrowserPage(MakeBookModel(reader->cards, name)));
    if (!status.made()) {
        std::fprintf(stderr, "%s\n", status.reason().c_str());
        return 1;
    }
    std::printf("%d cards\n", reader->cards.count);
    return 0;
}
