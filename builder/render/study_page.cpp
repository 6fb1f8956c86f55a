#include "builder/render/study_page.h"

#include <algorithm>
#include <string>
#include <utility>

#include "builder/markup/card_markup.h"
#include "builder/markup/json_string.h"
#include "builder/markup/markup_escape.h"
#include "builder/render/book_metadata.h"
#include "builder/render/study_assets.h"
#include "core/utf8_validation.h"

namespace {

// The byte between card texts in the page's texts block: DEL. A card's text never holds
// it, nor a line break: both become spaces, as a line feed that came through would
// otherwise shift every card after it (and the HTML parser reads a CR as a line feed).
constexpr char kTextSeparator = '\x7F';

std::string CardMarkupOnOneLine(std::string_view text) {
    std::string markup = CardMarkupForHtml(text);
    for (char& byte : markup) {
        if (byte == '\n' || byte == '\r' || byte == kTextSeparator)
            byte = ' ';
    }
    return markup;
}

// The cards' texts as the raw texts block holds them, question and answer of each card in
// turn, separated by kTextSeparator, and their identifier, which spares the page hashing
// them at every start (empty without SHA-1).
struct DeckTexts {
    std::string block;
    std::string id;
};

DeckTexts DeckTextsOf(const BookModel& model, std::size_t reserve) {
    // The identifier's name: a prefix of its own, then the block's bytes.
    const std::string prefix("study deck texts\0", 17);
    std::string named = prefix;
    named.reserve(prefix.size() + reserve);
    for (std::size_t i = 0; i < model.cards.size(); ++i) {
        if (i > 0)
            named += kTextSeparator;
        AppendToStudyTextsBlock(named, CardMarkupOnOneLine(model.cards[i].question));
        named += kTextSeparator;
        AppendToStudyTextsBlock(named, CardMarkupOnOneLine(model.cards[i].answer));
    }
    const std::string uuid = NameBasedUuid(named);
    named.erase(0, prefix.size());
    return {std::move(named), uuid.empty() ? std::string() : "urn:uuid:" + uuid};
}

void AppendDeckData(std::string& page, const BookModel& model, const BookMetadata& book,
                    std::string_view folder, std::string_view textsId) {
    // The name keeps naming the deck's progress file after the page's own file.
    page += "{\"name\":";
    AppendJsonString(page, model.outputName);
    page += ",\"language\":";
    AppendJsonString(page, book.language);
    // Each side's own language, where the folder declares it.
    for (const auto& [field, language] :
         {std::pair{",\"questionLanguage\":", &book.questionLanguage},
          std::pair{",\"answerLanguage\":", &book.answerLanguage}}) {
        if (!language->empty()) {
            page += field;
            AppendJsonString(page, *language);
        }
    }
    page += ",\"deck\":";
    AppendJsonString(page, StudyDeckIdentifier(folder));
    page += ",\"formerDeck\":";
    AppendJsonString(page, StudyDeckKey(model.outputName));
    page += ",\"count\":";
    page += std::to_string(model.cards.size());
    if (!textsId.empty()) {
        page += ",\"textsId\":";
        AppendJsonString(page, textsId);
    }
    page += '}';
}

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Whether the '<' at `at` starts "<!", "<script" or "</script" (in any case).
bool OpensScriptMarkup(std::string_view text, std::size_t at) {
    std::string_view rest = text.substr(at + 1);
    if (rest.starts_with('!'))
        return true;
    if (rest.starts_with('/'))
        rest.remove_prefix(1);
    constexpr std::string_view kScript = "script";
    if (rest.size() < kScript.size())
        return false;
    for (std::size_t i = 0; i < kScript.size(); ++i) {
        if ((rest[i] | 0x20) != kScript[i])
            return false;
    }
    return true;
}

}  // namespace

void AppendToStudyTextsBlock(std::string& out, std::string_view text) {
    std::size_t position = 0;
    while (position < text.size()) {
        const InvalidUtf8 invalid = FindInvalidUtf8(text, position);
        const std::size_t validEnd =
            invalid.offset == std::string_view::npos ? text.size() : invalid.offset;
        const std::string_view valid = text.substr(0, validEnd);
        while (position < validEnd) {
            const std::size_t special =
                std::min(valid.find_first_of(std::string_view("<\0", 2), position), validEnd);
            out.append(valid.substr(position, special - position));
            position = special;
            if (position == validEnd)
                break;
            if (text[position] == '\0')
                out += kReplacementCharacter;
            else if (OpensScriptMarkup(text, position))
                out += "&lt;";
            else
                out += '<';
            ++position;
        }
        if (validEnd < text.size()) {
            out += kReplacementCharacter;
            position = validEnd + invalid.length;
        }
    }
}

std::string StudyDeckIdentifier(std::string_view folder) {
    const std::string uuid =
        NameBasedUuid(std::string("study deck folder\0", 18) + std::string(folder));
    return uuid.empty() ? "folder:" + std::string(folder) : "urn:uuid:" + uuid;
}

std::string StudyDeckKey(std::string_view outputName) {
    const std::string uuid =
        NameBasedUuid(std::string("study deck\0", 11) + std::string(outputName));
    // Without SHA-1 the name itself keeps decks apart.
    return uuid.empty() ? "name:" + std::string(outputName) : "urn:uuid:" + uuid;
}

std::string StudyPagePolicy(StudyPageForm form) {
    std::string policy = "default-src 'none'; script-src '";
    policy += kStudyScriptHash;
    policy += "'; style-src '";
    policy += kStudyStyleHash;
    // The installed app loads its manifest, its icon and its worker from its own folder,
    // and nothing else.
    if (form == StudyPageForm::kInstalledApp)
        policy += "'; img-src 'self'; manifest-src 'self'; worker-src 'self";
    policy += "'; base-uri 'none'; form-action 'none'";
    return policy;
}

namespace {

std::string StudyPageOfForm(const BookModel& model, const BookMetadata& book,
                            std::string_view folder, StudyPageForm form) {
    std::size_t textBytes = 0;
    for (const CardTexts& card : model.cards)
        textBytes += card.question.size() + card.answer.size();
    const DeckTexts texts = DeckTextsOf(model, textBytes + textBytes / 16 + model.cards.size() * 2);
    std::string page;
    page.reserve(kStudyStyle.size() + kStudyScript.size() + kStudyBody.size() + 2048 +
                 texts.block.size());
    page +=
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<meta name=\"color-scheme\" content=\"light dark\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"";
    page += StudyPagePolicy(form);
    page += "\">\n";
    if (form == StudyPageForm::kInstalledApp) {
        page +=
            "<link rel=\"manifest\" href=\"manifest.webmanifest\">\n"
            "<link rel=\"icon\" href=\"icon-192.png\">\n"
            "<link rel=\"apple-touch-icon\" href=\"icon-192.png\">\n"
            "<meta name=\"theme-color\" content=\"#1f5fa8\">\n";
    }
    page += "<title>";
    AppendEscapedMarkup(page, book.title);
    page += "</title>\n<style>";
    page += kStudyStyle;
    page += "</style>\n<script type=\"application/json\" id=\"deck-data\">";
    AppendDeckData(page, model, book, folder, texts.id);
    // In the head, the script opens the learner's store while the rest of the page still
    // loads; it waits for the card texts only once it needs them.
    page += "</script>\n<script>";
    page += kStudyScript;
    page += "</script>\n</head>\n<body>\n";
    page += kStudyBody;
    // Raw text, which reaches the script as the browser's own string, not copied out of
    // a JSON string.
    page += "<script type=\"text/plain\" id=\"deck-texts\">";
    page += texts.block;
    page += "</script>\n</body>\n</html>\n";
    return page;
}

}  // namespace

std::string StudyPage(const BookModel& model, const BookMetadata& book, std::string_view folder) {
    return StudyPageOfForm(model, book, folder, StudyPageForm::kSingleFile);
}

std::string StudyAppPage(const BookModel& model, const BookMetadata& book,
                         std::string_view folder) {
    return StudyPageOfForm(model, book, folder, StudyPageForm::kInstalledApp);
}
