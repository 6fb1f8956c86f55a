/*
 * Builds the whole model in one pass over the cards: their texts, then one position more than
 * there are cards, then the sections and the tree's file names. PositionOf derives a page's
 * numbers, texts, ids and links from its position alone, so these cannot drift apart. Sections
 * step through the same positions by kPositionsPerSection, which keeps their numbers in line with
 * those in the status lines.
 */
#include "builder/render/book_model.h"

#include <algorithm>

#include "builder/render/link_target.h"
#include "builder/render/padded_number.h"

namespace {

constexpr int kPositionsPerSection = 10;

std::string StatusLine(int section, int pageNumber) {
    std::string line = "( Section";
    line += kNoBreakSpace;
    AppendPaddedNumber(line, section, 3, ' ');
    line += '.';
    for (int i = 0; i < 4; ++i)
        line += kNoBreakSpace;
    line += "Number";
    line += kNoBreakSpace;
    AppendPaddedNumber(line, pageNumber, 4, ' ');
    line += ". )";
    return line;
}

// Position 10 gives page 11 in section 2, with card 9 as the one passed and slot 10 as the next
// question. The position may equal kMaxCards, one past the last slot, so that slot is tested
// before it is read.
DrillPosition PositionOf(const CardStore& cards, std::string_view outputName, int position) {
    DrillPosition drill;
    drill.pageNumber = position + 1;
    drill.section = position / kPositionsPerSection + 1;
    drill.cardPassed = position > 0;
    if (drill.cardPassed) {
        drill.passed = {SlotText(cards.questions[position - 1]),
                        SlotText(cards.answers[position - 1])};
    }
    if (position < kMaxCards)
        drill.nextQuestion = SlotText(cards.questions[position]);
    drill.statusLine = StatusLine(drill.section, drill.pageNumber);
    const std::string number = PaddedNumber(drill.pageNumber, 4, '0');
    drill.id = "number" + number;
    drill.bookPage = "page" + number + ".xhtml";
    drill.treePage = std::string(outputName) + '_' + number + ".html";
    drill.treeLink = LinkTarget(drill.treePage);
    return drill;
}

NamedFile TreeFile(std::string_view outputName, std::string_view extension) {
    std::string file(outputName);
    file += extension;
    // The link is made while the file name is still whole; the next line moves the name away.
    std::string link = LinkTarget(file);
    return {std::move(file), std::move(link)};
}

}  // namespace

BookModel MakeBookModel(const CardStore& cards, std::string_view outputName,
                        const std::vector<QuizPart>& parts) {
    const int count = std::clamp(cards.count, 0, kMaxCards);
    BookModel model;
    model.outputName = outputName;
    model.cards.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        model.cards.push_back({SlotText(cards.questions[i]), SlotText(cards.answers[i])});

    model.positions.reserve(static_cast<std::size_t>(count) + 1);
    for (int position = 0; position <= count; ++position)
        model.positions.push_back(PositionOf(cards, outputName, position));

    // A section for every tenth position up to the one where every card has been passed.
    for (int first = 0; first <= count; first += kPositionsPerSection) {
        // With 20 cards, sections start at 0, 10 and 20. The third holds just the closing
        // position, and its card range, 20 to 20, is empty.
        const int number = first / kPositionsPerSection + 1;
        model.sections.push_back(
            {number, first, "Section " + std::to_string(number),
             "sec" + PaddedNumber(number, 3, '0'),
             QuizzesOfCards(parts, first, std::min(first + kPositionsPerSection, count))});
    }
    model.treeContents = TreeFile(outputName, ".html");
    model.treeNcx = TreeFile(outputName, ".ncx");
    model.treeOpf = TreeFile(outputName, ".opf");
    return model;
}
