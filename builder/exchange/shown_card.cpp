/*
 * Renders both sides of a card with CardXhtml and adds a note for the card when rendering brought
 * in replacement characters.
 */
#include "builder/exchange/shown_card.h"

#include <string_view>

#include "builder/markup/card_markup.h"

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

std::size_t Occurrences(std::string_view text, std::string_view piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string_view::npos;
         at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

}  // namespace

std::pair<std::string, std::string> ShownCardTexts(ExportText& out, const ExportCard& card) {
    std::pair<std::string, std::string> shown{CardXhtml(card.question), CardXhtml(card.answer)};
    // The counts are compared, so a U+FFFD that the card itself holds causes no note: one before
    // and one after gives 1 > 1, which is false. Both sides are summed, so a card gets one note at
    // most.
    if (Occurrences(shown.first, kReplacementCharacter) +
            Occurrences(shown.second, kReplacementCharacter) >
        Occurrences(card.question, kReplacementCharacter) +
            Occurrences(card.answer, kReplacementCharacter))
        out.notes.push_back({card.file, card.line,
                             "control character or byte that is not UTF-8 written as U+FFFD, as "
                             "the book shows it"});
    return shown;
}
