/*
 * Translates export format names to values and back through one table, and hands the cards to the
 * writer of the chosen format. The text writers' decks are wrapped as made results, while the
 * package writer returns its own result, which may be a failure.
 */
#include "builder/exchange/deck_format.h"

#include <array>
#include <utility>

#include "builder/exchange/anki/apkg_writer.h"
#include "builder/exchange/text_deck_writer.h"

namespace {

// A new format needs a row here, a larger array size and a case in ExportCards.
constexpr std::array<std::pair<std::string_view, ExportFormat>, 6> kFormats = {
    {{"anki", ExportFormat::kAnki},
     {"apkg", ExportFormat::kApkg},
     {"mnemosyne", ExportFormat::kMnemosyne},
     {"quizlet", ExportFormat::kQuizlet},
     {"study", ExportFormat::kStudy},
     {"study-app", ExportFormat::kStudyApp}}};

}  // namespace

// The name must match exactly, case included; `format` is left untouched when none does.
bool ExportFormatNamed(std::string_view name, ExportFormat& format) {
    for (const auto& [known, value] : kFormats) {
        if (name == known) {
            format = value;
            return true;
        }
    }
    return false;
}

// A value without a row gives an empty view.
std::string_view ExportFormatName(ExportFormat format) {
    for (const auto& [known, value] : kFormats) {
        if (value == format)
            return known;
    }
    return {};
}

Result<ExportText> ExportCards(ExportFormat format, std::string_view deckName,
                               const std::vector<ExportCard>& cards, std::int64_t modified) {
    switch (format) {
        case ExportFormat::kAnki:
            return Result<ExportText>::Made(AnkiTextDeck(deckName, cards));
        case ExportFormat::kApkg:
            return AnkiPackage(deckName, cards, modified);
        case ExportFormat::kMnemosyne:
            return Result<ExportText>::Made(MnemosyneTextDeck(cards));
        case ExportFormat::kStudy:
        case ExportFormat::kStudyApp:
            return Result<ExportText>::Made({});
        case ExportFormat::kQuizlet:
            // Leaving the switch here leads to the Quizlet writer below, so a value outside the
            // cases ends there too.
            break;
    }
    return Result<ExportText>::Made(QuizletTextDeck(cards));
}
