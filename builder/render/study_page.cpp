#include "builder/render/study_page.h"

#include <string>

#include "builder/markup/card_markup.h"
#include "builder/markup/markup_escape.h"
#include "builder/render/book_metadata.h"
#include "builder/render/study_assets.h"
#include "builder/render/study_json.h"

namespace {

// Card texts are lines, so a line feed separates them in the page's data; one that came
// through anyway would shift every card after it.
std::string CardMarkupOnOneLine(std::string_view text) {
    std::string markup = CardMarkupForHtml(text);
    for (char& byte : markup) {
        if (byte == '\n' || byte == '\r')
            byte = ' ';
    }
    return markup;
}

// The cards as one JSON string, question and answer of each card in turn, separated by
// line feeds: a few bytes a card, where an array of strings would cost a dozen.
void AppendCardTexts(std::string& page, const BookModel& model) {
    std::string joined;
    for (std::size_t i = 0; i < model.cards.size(); ++i) {
        if (i > 0)
            joined += '\n';
        joined += CardMarkupOnOneLine(model.cards[i].question);
        joined += '\n';
        joined += CardMarkupOnOneLine(model.cards[i].answer);
    }
    AppendJsonString(page, joined);
}

void AppendDeckData(std::string& page, const BookModel& model, const BookMetadata& book) {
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
    AppendJsonString(page, StudyDeckKey(model.outputName));
    page += ",\"count\":";
    page += std::to_string(model.cards.size());
    page += ",\"texts\":";
    AppendCardTexts(page, model);
    page += '}';
}

}  // namespace

std::string StudyDeckKey(std::string_view outputName) {
    const std::string uuid =
        NameBasedUuid(std::string("study deck\0", 11) + std::string(outputName));
    // Without SHA-1 the name itself keeps decks apart.
    return uuid.empty() ? "name:" + std::string(outputName) : "urn:uuid:" + uuid;
}

std::string StudyPagePolicy() {
    std::string policy = "default-src 'none'; script-src '";
    policy += kStudyScriptHash;
    policy += "'; style-src '";
    policy += kStudyStyleHash;
    policy += "'; base-uri 'none'; form-action 'none'";
    return policy;
}

std::string StudyPage(const BookModel& model, const BookMetadata& book) {
    std::string page;
    std::size_t textBytes = 0;
    for (const CardTexts& card : model.cards)
        textBytes += card.question.size() + card.answer.size();
    page.reserve(kStudyStyle.size() + kStudyScript.size() + kStudyBody.size() + 2048 + textBytes +
                 textBytes / 8 + model.cards.size() * 4);
    page +=
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<meta name=\"color-scheme\" content=\"light dark\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"";
    page += StudyPagePolicy();
    page += "\">\n<title>";
    AppendEscapedMarkup(page, book.title);
    page += "</title>\n<style>";
    page += kStudyStyle;
    page += "</style>\n<script type=\"application/json\" id=\"deck-data\">";
    AppendDeckData(page, model, book);
    page += "</script>\n</head>\n<body>\n";
    page += kStudyBody;
    page += "<script>";
    page += kStudyScript;
    page += "</script>\n</body>\n</html>\n";
    return page;
}
