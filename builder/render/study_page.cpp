#include "builder/render/study_page.h"

#include <string>

#include "builder/markup/card_markup.h"
#include "builder/markup/json_string.h"
#include "builder/markup/markup_escape.h"
#include "builder/render/book_metadata.h"
#include "builder/render/study_assets.h"

namespace {

// The byte between card texts in the page's data: DEL, which a JSON string holds as one
// byte (a line feed costs two, "\n", some 12 KB at the card limit). A card's text never
// holds it, nor a line break: both become spaces, as a line feed that came through would
// otherwise shift every card after it.
constexpr char kTextSeparator = '\x7F';

std::string CardMarkupOnOneLine(std::string_view text) {
    std::string markup = CardMarkupForHtml(text);
    for (char& byte : markup) {
        if (byte == '\n' || byte == '\r' || byte == kTextSeparator)
            byte = ' ';
    }
    return markup;
}

// The cards as one JSON string, question and answer of each card in turn, separated by
// kTextSeparator: a byte a card, where an array of strings would cost a dozen.
void AppendCardTexts(std::string& page, const BookModel& model) {
    std::string joined;
    for (std::size_t i = 0; i < model.cards.size(); ++i) {
        if (i > 0)
            joined += kTextSeparator;
        joined += CardMarkupOnOneLine(model.cards[i].question);
        joined += kTextSeparator;
        joined += CardMarkupOnOneLine(model.cards[i].answer);
    }
    AppendJsonString(page, joined);
}

void AppendDeckData(std::string& page, const BookModel& model, std::string_view language,
                    std::string_view folder) {
    page += "{\"name\":";
    AppendJsonString(page, model.outputName);
    page += ",\"language\":";
    AppendJsonString(page, language);
    page += ",\"deck\":";
    AppendJsonString(page, StudyDeckIdentifier(folder));
    page += ",\"formerDeck\":";
    AppendJsonString(page, StudyDeckKey(model.outputName));
    page += ",\"count\":";
    page += std::to_string(model.cards.size());
    page += ",\"texts\":";
    AppendCardTexts(page, model);
    page += '}';
}

}  // namespace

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

std::string StudyPageOfForm(const BookModel& model, std::string_view language,
                            std::string_view folder, StudyPageForm form) {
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
    AppendEscapedMarkup(page, model.outputName);
    page += "</title>\n<style>";
    page += kStudyStyle;
    page += "</style>\n<script type=\"application/json\" id=\"deck-data\">";
    AppendDeckData(page, model, language, folder);
    page += "</script>\n</head>\n<body>\n";
    page += kStudyBody;
    page += "<script>";
    page += kStudyScript;
    page += "</script>\n</body>\n</html>\n";
    return page;
}

}  // namespace

std::string StudyPage(const BookModel& model, std::string_view language, std::string_view folder) {
    return StudyPageOfForm(model, language, folder, StudyPageForm::kSingleFile);
}

std::string StudyAppPage(const BookModel& model, std::string_view language,
                         std::string_view folder) {
    return StudyPageOfForm(model, language, folder, StudyPageForm::kInstalledApp);
}
