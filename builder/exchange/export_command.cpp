#include "builder/exchange/export_command.h"

#include <memory>

#include "builder/common/message_text.h"
#include "builder/common/path_name.h"
#include "builder/exchange/export_output.h"
#include "builder/pipeline/card_origin_observer.h"
#include "builder/pipeline/front_stages.h"
#include "builder/pipeline/merge_limits_message.h"
#include "builder/render/book_model.h"
#include "builder/render/study_page.h"
#include "builder/write/file_output.h"
#include "core/card_store.h"

namespace {

std::vector<ExportCard> MergedCards(const CardStore& store, const CardOriginObserver& origins) {
    std::vector<ExportCard> cards;
    cards.reserve(static_cast<std::size_t>(store.count));
    for (int i = 0; i < store.count; ++i) {
        const CardOriginObserver::Origin origin = origins.OriginOf(i);
        ExportCard card;
        card.question = store.questions[i];
        card.answer = store.answers[i];
        if (origin.file >= 0)
            card.file = origins.fileNames()[static_cast<std::size_t>(origin.file)];
        card.line = origin.line;
        cards.push_back(std::move(card));
    }
    return cards;
}

// The languages that the folder declares, for a deck's description: "Questions in fr,
// answers in en."; empty without a declaration.
std::string LanguagesSentence(const BookMetadata& book) {
    std::string sentence;
    if (!book.questionLanguage.empty())
        sentence = "Questions in " + book.questionLanguage;
    if (!book.answerLanguage.empty())
        sentence += (sentence.empty() ? "Answers in " : ", answers in ") + book.answerLanguage;
    return sentence.empty() ? sentence : sentence + ".";
}

ExportResult NothingWritten(CreateOutcome outcome, std::string message) {
    ExportResult result;
    result.outcome = outcome;
    result.message = std::move(message);
    return result;
}

// The study page, from the same book model as the other outputs: every card is on it.
ExportText StudyExport(const OutputPlan& outputs, const CardStore& cards) {
    return {StudyPage(MakeBookModel(cards, outputs.outputName, outputs.parts), outputs.book),
            cards.count,
            {},
            {}};
}

}  // namespace

std::string DefaultExportName(const std::string& outputName, ExportFormat format) {
    if (format == ExportFormat::kApkg)
        return outputName + ".apkg";
    if (format == ExportFormat::kStudy)
        return outputName + ".study.html";
    return outputName + "." + std::string(ExportFormatName(format)) + ".txt";
}

ExportResult RunExportCommand(const CreateRequest& request, ExportFormat format,
                              const std::string& outputText) {
    const ExportOutput output =
        outputText.empty() ? ExportOutput{} : CheckExportOutput(request.startDirectory, outputText);
    if (!output.refusal.empty())
        return NothingWritten(CreateOutcome::kFailed, output.refusal);
    CardOriginObserver origins;
    const auto store = std::make_unique<CardStore>();
    CardStore& cards = *store;
    const CreatePlan plan = RunFrontStages(request, cards, &origins).plan;
    if (plan.refusal)
        return NothingWritten(OutcomeOf(*plan.refusal), plan.refusal->message);

    const OutputPlan& outputs = plan.outputs;
    const ExportText exported =
        format == ExportFormat::kStudy
            ? StudyExport(outputs, cards)
            : ExportCards(format, outputs.book.title, MergedCards(cards, origins),
                          outputs.book.modified, LanguagesSentence(outputs.book));
    if (!exported.failure.empty())
        return NothingWritten(CreateOutcome::kFailed, exported.failure);
    const std::string& folderText = request.folderText;
    const std::string name = DefaultExportName(outputs.outputName, format);
    const std::string shown = output.standardOutput ? "standard output"
                              : outputText.empty()  ? JoinPath(folderText, name)
                                                    : outputText;
    ExportResult result;
    if (output.standardOutput) {
        result.standardOutput = exported.text;
    } else {
        const std::string path = outputText.empty() ? JoinPath(outputs.folder, name) : output.path;
        if (std::string refusal = ExportPathRefusal(path, shown); !refusal.empty())
            return NothingWritten(CreateOutcome::kFailed, std::move(refusal));
        if (const WriteStatus status = ReplaceFileWhole(path, exported.text); !status.ok)
            return NothingWritten(CreateOutcome::kFailed, status.message);
    }

    std::string message = "Exported " +
                          CountOf(static_cast<std::size_t>(exported.cards), "card", "cards") +
                          " to " + ShownName(shown) + "." + LimitsSentence(plan.limits);
    for (const ExportNote& note : exported.notes) {
        message += "\n" + ShownName(JoinPath(folderText, note.file)) + ":" +
                   std::to_string(note.line) + ": " + note.message;
    }
    result.message = std::move(message);
    return result;
}
