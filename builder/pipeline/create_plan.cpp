#include "builder/pipeline/create_plan.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "builder/common/message_text.h"
#include "builder/common/path_name.h"
#include "builder/pipeline/merge_limits_message.h"
#include "builder/pipeline/source_folder.h"
#include "builder/render/book_metadata.h"
#include "builder/render/merged_quiz.h"
#include "builder/write/file_output.h"
#include "builder/write/output_places.h"
#include "core/line_reader.h"
#include "core/quiz_header.h"
#include "core/quiz_limits.h"
#include "platform/careful_file.h"
#include "platform/code_page.h"

namespace {

PlanRefusal Refusal(std::string message, std::string file = {}, int card = -1,
                    PlanRefusal::Kind kind = PlanRefusal::Kind::kRefused) {
    return {kind, std::move(message), std::move(file), card};
}

// What the folder text, its name and the password cannot become, whatever the folder holds.
std::optional<PlanRefusal> RefusalOfTheRequest(const CreateRequest& request,
                                               const SourceList& sources) {
    // Every non-ASCII text would come out empty.
    if (std::string unknown = platform::UnknownCodePageMessage(); !unknown.empty())
        return Refusal(std::move(unknown), {}, -1, PlanRefusal::Kind::kUnknownCodePage);
    // Measured on the folder as it is read: a short relative text can name a long path.
    if (sources.folder.size() >= kPathBytes)
        return Refusal("The folder path is longer than " + std::to_string(kPathBytes - 1) +
                       " bytes.");
    if (!request.folderText.empty() && sources.outputName.empty()) {
        return Refusal("The folder " + QuotedName(sources.folder) +
                       " has no name for the outputs to take: choose a folder below it.");
    }
    if (const Result<> name = CheckOutputName(sources.outputName); !name)
        return Refusal(name.reason());
    if (sources.outputName.size() > kMaxOutputNameBytes) {
        return Refusal("The folder name is longer than " + std::to_string(kMaxOutputNameBytes) +
                       " bytes: the outputs cannot be named after it.");
    }
    if (request.passwordLine.size() > kMaxPasswordBytes)
        return Refusal("The password is longer than " + std::to_string(kMaxPasswordBytes) +
                       " bytes.");
    if (request.passwordLine.find_first_of("\r\n") != std::string::npos)
        return Refusal("The password must be a single line.");
    return std::nullopt;
}

// True when the file at `path` is a regular file whose header does not mark it scrambled:
// one that an author wrote, which the merged quiz file must not replace.
bool IsPlainQuizFile(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    std::string reason;
    const platform::OwnedFile file = platform::OpenRegularFileForReading(path, reason);
    if (!file)
        return true;  // it is there, and a create could not tell what it holds
    // A byte order mark, the header line and its terminator; two NULs end the text.
    char head[3 + kLineBufferBytes + 2] = {};
    const std::size_t length = std::fread(head, 1, sizeof head - 2, file.get());
    const std::size_t start = length >= 3 && std::memcmp(head, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    char line[kLineBufferBytes] = {};
    std::size_t consumed = 0;
    ReadLine(head + start, line, consumed);
    return line[2] != kScrambledMark;
}

// The listed quiz files, but for the merged quiz file, which every create rewrites: its
// time would make each package differ from the one before.
std::vector<std::string> SourcesOtherThanMergedQuiz(const SourceList& sources,
                                                    const std::string& mergedQuiz) {
    std::vector<std::string> paths;
    for (const std::string& path : sources.paths) {
        if (LastPathComponent(path) != mergedQuiz)
            paths.push_back(path);
    }
    return paths;
}

}  // namespace

CreatePlan PlanOutputs(const CreateRequest& request, const SourceList& sources,
                       const MergeLimits& limits, const CardStore& cards) {
    CreatePlan plan;
    if (plan.refusal = RefusalOfTheRequest(request, sources); plan.refusal)
        return plan;
    if (sources.state == SourceList::Folder::kUnreadable) {
        plan.refusal = Refusal(CannotMessage("read", sources.folder, sources.failure), {}, -1,
                               PlanRefusal::Kind::kUnreadableFolder);
        return plan;
    }
    // A folder that is not there holds no quiz file: the answer is the one for an empty
    // folder, and no other folder is searched in its place.
    if (sources.paths.empty()) {
        plan.refusal = Refusal(NotFoundMessage(limits), {}, -1, PlanRefusal::Kind::kNotFound);
        return plan;
    }

    const std::string& name = sources.outputName;
    const std::string mergedQuiz = MergedQuizFileName(name);
    // What the write stage would refuse, found before it: a check without findings is a
    // create that writes.
    if (const Result<> places =
            CheckOutputPlaces(sources.folder, {mergedQuiz, name + ".html", name + ".epub"}, true);
        !places) {
        plan.refusal = Refusal(places.reason());
        return plan;
    }
    if (const std::string merged = JoinPath(sources.folder, mergedQuiz); IsPlainQuizFile(merged)) {
        plan.refusal = Refusal(QuotedName(merged) +
                                   " is a quiz file that the builder did not write, and the "
                                   "merged quiz file needs its name " +
                                   QuotedName(mergedQuiz) +
                                   ": rename it, and its cards are merged with the others.",
                               mergedQuiz);
        return plan;
    }
    // The password line ends at a NUL, as the viewer reads it.
    const std::string passwordLine(request.passwordLine.c_str());
    const std::size_t mergedLength = MergedTextLength(cards, name, passwordLine, cards.count);
    if (mergedLength > kMaxQuizFileBytes) {
        const int fit = CardsThatFitMergedQuiz(cards, name, passwordLine);
        plan.refusal =
            Refusal("The merged quiz file would hold " + std::to_string(mergedLength) +
                        " bytes, more than the viewer reads (" + std::to_string(kMaxQuizFileBytes) +
                        "): only the first " + std::to_string(fit) + " of " +
                        std::to_string(cards.count) + " cards fit. Nothing was written.",
                    {}, fit);
        return plan;
    }

    OutputPlan& outputs = plan.outputs;
    outputs.book.title = name;
    outputs.book.language = LanguageFromEnvironment();
    if (!request.dryRun)
        outputs.book.identifier = BookIdentifierFromCards(cards, name);
    if (request.dryRun ? !BookIdentifierCanBeMade() : outputs.book.identifier.empty()) {
        plan.refusal = Refusal("The book's identifier cannot be made: SHA-1 is not available.");
        return plan;
    }
    const Result<std::int64_t> time = BookTime(SourcesOtherThanMergedQuiz(sources, mergedQuiz));
    if (!time) {
        plan.refusal = Refusal(time.reason());
        return plan;
    }
    outputs.book.modified = time.value();
    outputs.folder = sources.folder;
    outputs.outputName = name;
    outputs.passwordLine = passwordLine;
    plan.limits = limits;
    return plan;
}
