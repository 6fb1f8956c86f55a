/*
 * Turns a source folder's cards into an export file, a study app folder or bytes for standard
 * output. RunExportCommand checks a named output, runs the front stages, makes the content for the
 * chosen format, writes it and composes the message. The front stages fill the card store and the
 * origin observer, and the helpers read both afterwards to join each card with its source file and
 * line. A step that fails ends the run early with an outcome and a message.
 */
#include "builder/exchange/export_command.h"

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "builder/common/message_text.h"
#include "builder/common/path_name.h"
#include "builder/exchange/anki/apkg_writer.h"
#include "builder/exchange/export_output.h"
#include "builder/pipeline/card_origin_observer.h"
#include "builder/pipeline/front_stages.h"
#include "builder/pipeline/merge_limits_message.h"
#include "builder/pipeline/source_folder.h"
#include "builder/render/book_model.h"
#include "builder/render/study_app.h"
#include "builder/render/study_page.h"
#include "builder/write/file_output.h"
#include "builder/write/folder_output.h"
#include "core/card_store.h"
#include "core/quiz_file_name.h"

namespace {

// The time of each source file, for the ids and times of a package: the time of the
// export (SOURCE_DATE_EPOCH, when it is set, for the same bytes at every export).
std::vector<std::int64_t> FileTimes(const CardOriginObserver& origins, const std::string& folder,
                                    std::int64_t exportTime) {
    // Holds one time per name in the order of fileNames(), since MergedCards looks a time up by
    // the same file index. A file that cannot be looked at gets the export's time, so no entry is
    // left out and the indexes stay in step.
    std::vector<std::int64_t> times;
    // Being set is enough here, whatever the value: the files' own times are then passed over, as
    // they can differ between two copies of the same folder.
    const bool fixed = std::getenv("SOURCE_DATE_EPOCH") != nullptr;
    for (const std::string& name : origins.fileNames()) {
        struct stat status {};
        const bool known = !fixed && stat(JoinPath(folder, name).c_str(), &status) == 0;
        times.push_back(known ? static_cast<std::int64_t>(status.st_mtime) : exportTime);
    }
    return times;
}

std::vector<ExportCard> MergedCards(const CardStore& store, const CardOriginObserver& origins,
                                    const std::vector<std::int64_t>& fileTimes = {}) {
    std::vector<ExportCard> cards;
    cards.reserve(static_cast<std::size_t>(store.count));
    for (int i = 0; i < store.count; ++i) {
        const CardOriginObserver::Origin origin = origins.OriginOf(i);
        ExportCard card;
        card.question = store.questions[i];
        card.answer = store.answers[i];
        // A negative index means that no source file is known for the card; its file name then
        // stays empty.
        if (origin.file >= 0) {
            const auto file = static_cast<std::size_t>(origin.file);
            card.file = origins.fileNames()[file];
            card.written = file < fileTimes.size() ? fileTimes[file] : 0;
        }
        card.line = origin.line;
        cards.push_back(std::move(card));
    }
    return cards;
}

// The languages that the folder declares, for a deck's description: "Questions in fr,
// answers in en."; empty without a declaration.
std::string LanguagesSentence(const BookMetadata& book) {
    // With fr and en this builds "Questions in fr" and then ", answers in en"; with en alone it
    // starts at "Answers in en". The full stop comes last, so that an empty sentence stays empty.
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
    return {StudyPage(MakeBookModel(cards, outputs.outputName, outputs.parts), outputs.book,
                      outputs.folder),
            cards.count,
            {}};
}

// Where the study app goes: a folder, never standard output nor a name that the next
// create would list as a quiz file.
Result<ExportOutput> StudyAppOutput(std::string_view startDirectory, std::string_view outputText) {
    // Tested before the name is resolved, which would turn "-" into the path of a folder with that
    // name.
    if (outputText == "-")
        return Result<ExportOutput>::Refused(
            "The study app is a folder of files: it cannot go to standard output. Name a "
            "folder with --output. Nothing was written.");
    ExportOutput output;
    output.path = ResolveFolder(startDirectory, outputText);
    // An existing folder is not refused here. CheckExportPath would refuse one, which is why the
    // app's output does not go through CheckExportOutput.
    if (IsQuizFileName(output.path))
        return Result<ExportOutput>::Refused(
            "The export folder " + QuotedName(outputText) +
            " would be listed as a quiz file: choose a name that does not end in \".sqa\".");
    return Result<ExportOutput>::Made(std::move(output));
}

}  // namespace

std::string DefaultExportName(const std::string& outputName, ExportFormat format) {
    // For a folder named French the package is "French.apkg", the study page "French.study.html"
    // and the study app the folder "French.study", so the three can stand side by side.
    if (format == ExportFormat::kApkg)
        return outputName + ".apkg";
    if (format == ExportFormat::kStudy)
        return outputName + ".study.html";
    if (format == ExportFormat::kStudyApp)
        return outputName + ".study";
    return outputName + "." + std::string(ExportFormatName(format)) + ".txt";
}

ExportResult RunExportCommand(const CreateRequest& request, ExportFormat format,
                              const std::string& outputText) {
    const bool app = format == ExportFormat::kStudyApp;
    // An empty outputText passes with a default ExportOutput: the default name needs the folder's
    // output name, which only the front stages deliver.
    const Result<ExportOutput> checked =
        outputText.empty() ? Result<ExportOutput>::Made()
        : app              ? StudyAppOutput(request.startDirectory, outputText)
                           : CheckExportOutput(request.startDirectory, outputText);
    if (!checked)
        return NothingWritten(CreateOutcome::kFailed, checked.reason());
    const ExportOutput& output = checked.value();
    CardOriginObserver origins;
    const auto store = std::make_unique<CardStore>();
    CardStore& cards = *store;
    // The observer has to be passed along in this run, as FileTimes and MergedCards later ask it
    // where each card came from. The plan's outputs are used only once the refusal below is ruled
    // out.
    const CreatePlan plan = RunFrontStages(request, cards, &origins).plan;
    if (plan.refusal)
        return NothingWritten(OutcomeOf(*plan.refusal), plan.refusal->message);

    const OutputPlan& outputs = plan.outputs;
    const std::string& folderText = request.folderText;
    const std::string name = DefaultExportName(outputs.outputName, format);
    // For standard output the path stays empty, and no step below may use it.
    const std::string path = outputText.empty() ? JoinPath(outputs.folder, name) : output.path;
    Result<ExportText> made = Result<ExportText>::Made();
    if (format == ExportFormat::kStudy) {
        made = Result<ExportText>::Made(StudyExport(outputs, cards));
    } else if (app) {
        // The app has no single text: this carries only the card count to the message, and its
        // files are made just before they are written.
        made = Result<ExportText>::Made({{}, cards.count, {}});
    } else if (format == ExportFormat::kApkg) {
        // The package that this export replaces keeps its cards' ids (Mnemosyne keeps its
        // cards under them); none is ever later than now.
        PackageHistory history;
        history.now = static_cast<std::int64_t>(std::time(nullptr));
        // An earlier package is looked for only where a regular file or nothing stands. The reason
        // for a refusal is dropped here, since the same check before the write reports it under
        // the name that the user knows.
        if (!output.standardOutput && CheckExportPath(path, path))
            history.byGuid = EarlierPackageIds(path);
        made = ExportCards(
            format, outputs.book.title,
            MergedCards(cards, origins, FileTimes(origins, outputs.folder, outputs.book.modified)),
            outputs.book.modified, &history, LanguagesSentence(outputs.book));
    } else {
        made = ExportCards(format, outputs.book.title, MergedCards(cards, origins));
    }
    if (!made)
        return NothingWritten(CreateOutcome::kFailed, made.reason());
    const ExportText& exported = made.value();
    // Messages show the output as the user would write it: the folder as it was given plus the
    // default name, or the given output text, not the resolved path.
    const std::string shown = output.standardOutput ? "standard output"
                              : outputText.empty()  ? JoinPath(folderText, name)
                                                    : outputText;
    ExportResult result;
    if (output.standardOutput) {
        result.standardOutput = exported.text;
    } else {
        if (app) {
            const std::vector<FolderFile> files =
                StudyAppFiles(MakeBookModel(cards, outputs.outputName, outputs.parts), outputs.book,
                              outputs.folder);
            // Stops before the folder is touched, so that an app without its files is not written.
            if (files.empty())
                return NothingWritten(CreateOutcome::kFailed,
                                      "Cannot make the study app's icons: out of memory.");
            if (const Result<> status = WriteFilesIntoFolder(path, shown, files); !status.made())
                return NothingWritten(CreateOutcome::kFailed, status.reason());
        } else {
            // The default path has not been checked for a refusal until now, and a named one may
            // have changed while the folder was being read.
            if (const Result<> place = CheckExportPath(path, shown); !place)
                return NothingWritten(CreateOutcome::kFailed, place.reason());
            if (const Result<> status = ReplaceFileWhole(path, exported.text); !status.made())
                return NothingWritten(CreateOutcome::kFailed, status.reason());
        }
    }

    std::string message = "Exported " +
                          CountOf(static_cast<std::size_t>(exported.cards), "card", "cards") +
                          " to " + ShownName(shown) + "." + LimitsSentence(plan.limits);
    // Each note becomes a line such as "FOLDER/FILE:12: message", in the order the notes were
    // made. The study page and the app bring no notes, so their message ends with the limits
    // sentence.
    for (const ExportNote& note : exported.notes) {
        message += "\n" + ShownName(JoinPath(folderText, note.file)) + ":" +
                   std::to_string(note.line) + ": " + note.message;
    }
    result.message = std::move(message);
    return result;
}
