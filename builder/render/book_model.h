// The drill as every output shows it, worked out once from the cards: one drill position
// per page (the card just passed, the status line, the next question), the sections of
// ten that the contents list, and the names and links of every page. The EPUB tree, the
// packaged book and the browser page are each rendered from this one model, so that they
// cannot disagree on a page, a section or a status line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "builder/render/card_texts.h"
#include "builder/render/quiz_parts.h"
#include "core/card_store.h"

struct DrillPosition {
    int pageNumber = 0;  // the position + 1: the page counts from 1
    int section = 0;     // from 1, ten positions each
    bool cardPassed = false;
    CardTexts passed;  // the card just passed; empty on the first page
    // The question that comes next. The last page reads the slot after the last card as
    // every page does: a leftover line of the last file stays there, uncounted, and the
    // page shows it. A full store has no such slot: that page shows no next question.
    std::string_view nextQuestion;
    // "( Section   1.    Number    1. )", each gap a no-break space (U+00A0, UTF-8).
    std::string statusLine;
    std::string id;        // "number0001": the page's id in both books' manifests
    std::string bookPage;  // the packaged book's page file: "page0001.xhtml"
    std::string treePage;  // the tree's page file: output name + "_0001.html"
    std::string treeLink;  // treePage as it stands in a link
};

struct BookSection {
    int number = 0;          // from 1
    int firstPosition = 0;   // the drill position that leads it
    std::string label;       // "Section 1"
    std::string navPointId;  // "sec001"
    // The quizzes that the section's cards come from ("Capitals of Europe"); empty when
    // they are not known or the section holds no card.
    std::string quizzes;
};

// A file of the tree named after the output name, and its name as a link.
struct NamedFile {
    std::string file;
    std::string link;
};

struct BookModel {
    std::string outputName;  // UTF-8, as the folder is named
    std::vector<CardTexts> cards;
    std::vector<DrillPosition> positions;  // one more than the cards: the last has all passed
    std::vector<BookSection> sections;
    NamedFile treeContents;  // output name + ".html"
    NamedFile treeNcx;       // output name + ".ncx"
    NamedFile treeOpf;       // output name + ".opf"
};

// No-break space, as the books write it between the words of a status line.
inline constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

// `parts`: the quiz files that the cards came from, for the sections to name them.
BookModel MakeBookModel(const CardStore& cards, std::string_view outputName,
                        const std::vector<QuizPart>& parts = {});
