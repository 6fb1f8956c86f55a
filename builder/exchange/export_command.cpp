#include "builder/exchange/export_command.h"

#include <memory>

#include "builder/common/message_text.h"
#include "builder/common/path_name.h"
#include "builder/pipeline/card_origin_observer.h"
#include "builder/pipeline/merge_limits_message.h"
#include "builder/write/file_output.h"
#include "core/card_store.h"
#include "core/quiz_file_name.h"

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

}  // namespace

std::string DefaultExportName(const std::string& outputName, ExportFormat format) {
    return outputName + "." + std::string(ExportFormatName(format)) + ".txt";
}

ExportResult RunExportCommand(const CreateRequest& request, ExportFormat format,
                              const std::string& outputText) {
    if (IsQuizFileName(outputText)) {
        return {CreateOutcome::kFailed, "The export file \"" + outputText +
                                            "\" would be listed as a quiz file: choose a name "
                                            "that does not end in \".sqa\"."};
    }
    CardOriginObserver origins;
    const auto store = std::make_unique<CardStore>();
    CardStore& cards = *store;
    const SourceList sources = CollectSources(request.startDirectory, request.folderText, &origins);
    const MergeLimits limits = MergeSources(sources, cards, &origins);
    const CreatePlan plan = PlanOutputs(request, sources, limits, cards);
    if (plan.refusal) {
        const bool notFound = plan.refusal->kind == PlanRefusal::Kind::kNotFound;
        return {notFound ? CreateOutcome::kNotFound : CreateOutcome::kFailed,
                plan.refusal->message};
    }

    const OutputPlan& outputs = plan.outputs;
    const ExportText exported =
        ExportCards(format, outputs.outputName, MergedCards(cards, origins));
    const std::string name = DefaultExportName(outputs.outputName, format);
    const std::string path = outputText.empty() ? JoinPath(outputs.folder, name) : outputText;
    if (const WriteStatus status = ReplaceFileWhole(path, exported.text); !status.ok)
        return {CreateOutcome::kFailed, status.message};

    const std::string& folderText = request.folderText;
    const std::string shown = outputText.empty() ? JoinPath(folderText, name) : outputText;
    std::string message = "Exported " +
                          CountOf(static_cast<std::size_t>(exported.cards), "card", "cards") +
                          " to " + shown + "." + LimitsSentence(plan.limits);
    for (const ExportNote& note : exported.notes) {
        message += "\n" + JoinPath(folderText, note.file) + ":" + std::to_string(note.line) + ": " +
                   note.message;
    }
    return {CreateOutcome::kCreated, std::move(message)};
}
