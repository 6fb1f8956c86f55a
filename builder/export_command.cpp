/*
 * Writes the merged cards of a folder to one text file in the chosen format. RunExportCommand
 * merges first, with an observer that records where each card came from. MergedCards then copies
 * the cards out of the global g_cardStore and joins each to its origin by index. The success
 * message is built only after the file has been written.
 */
#include "builder/export_command.h"

#include "builder/card_origin_observer.h"
#include "builder/file_output.h"
#include "builder/merge_limits_message.h"
#include "core/card_store.h"

namespace {

// Call this after the merge that `origins` observed and before g_cardStore changes again: the
// index is all that ties a card to its origin.
std::vector<ExportCard> MergedCards(const CardOriginObserver& origins) {
    std::vector<ExportCard> cards;
    cards.reserve(static_cast<std::size_t>(g_cardStore.count));
    for (int i = 0; i < g_cardStore.count; ++i) {
        const CardOriginObserver::Origin origin = origins.OriginOf(i);
        ExportCard card;
        card.question = g_cardStore.questions[i];
        card.answer = g_cardStore.answers[i];
        // A negative file index cannot subscript the names, so such a card keeps an empty file
        // name.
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

ExportResult RunExportCommand(ExportFormat format, const std::string& folderText,
                              const std::string& outputText) {
    // Tested before the merge, so a refused name costs no work. The default name needs no test, as
    // it ends in ".txt".
    if (outputText.ends_with(".sqa")) {
        return {CreateOutcome::kFailed, "The export file \"" + outputText +
                                            "\" would be listed as a quiz file: choose a name "
                                            "that does not end in \".sqa\"."};
    }
    CardOriginObserver origins;
    const MergedFolder merged = MergeFolderAsCreate(folderText, {}, &origins);
    if (merged.outcome != CreateOutcome::kCreated)
        return {merged.outcome, merged.message};

    const ExportText exported = ExportCards(format, merged.outputName, MergedCards(origins));
    const std::string name = DefaultExportName(merged.outputName, format);
    const std::string path = outputText.empty() ? JoinPath(merged.folder, name) : outputText;
    if (const WriteStatus status = ReplaceFileWhole(path, exported.text); !status.ok)
        return {CreateOutcome::kFailed, status.message};

    // The message shows the folder as the caller gave it, while the write above uses the path the
    // merge returned.
    const std::string shown = outputText.empty() ? JoinPath(folderText, name) : outputText;
    std::string message = "Exported " + std::to_string(exported.cards) +
                          (exported.cards == 1 ? " card" : " cards") + " to " + shown + "." +
                          LimitsSentence(merged.limits);
    for (const ExportNote& note : exported.notes) {
        message += "\n" + JoinPath(folderText, note.file) + ":" + std::to_string(note.line) + ": " +
                   note.message;
    }
    return {CreateOutcome::kCreated, std::move(message)};
}
