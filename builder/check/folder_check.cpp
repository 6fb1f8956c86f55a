#include "builder/check/folder_check.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "builder/check/question_table.h"
#include "builder/common/message_text.h"
#include "builder/common/path_name.h"
#include "builder/pipeline/create_plan.h"
#include "builder/pipeline/source_merge.h"
#include "builder/write/file_output.h"
#include "core/card_store.h"
#include "core/text_convert.h"
#include "platform/directory_search.h"

namespace {

constexpr const char* kNoQuizFile = "no quiz file (*.sqa) here: a create answers \"Not found.\"";
constexpr const char* kNoFolder = "no folder here: a create answers \"Not found.\"";

std::string Place(const std::string& folderText, const std::string& file, std::size_t line) {
    return ShownName(JoinPath(folderText, file)) + ":" + std::to_string(line);
}

// A question as it stands in a message: cut short, at a character boundary.
std::string QuotedQuestion(std::string_view text) {
    constexpr std::size_t kShown = 40;
    const std::size_t length = Utf8PrefixLength(text, kShown);
    return "\"" + ShownName(text.substr(0, length)) + (length < text.size() ? "...\"" : "\"");
}

void AddRepeatedQuestions(const std::string& folderText, const CardStore& cards,
                          CheckObserver& observer) {
    const std::vector<CardOrigin>& origins = observer.cardOrigins();
    for (const auto& [card, first] : RepeatedQuestions(cards, observer.questionHashes())) {
        const CardOrigin& here = origins[card];
        const CardOrigin& earlier = origins[first];
        observer.Add(
            observer.fileNames()[here.file], here.questionLine,
            "question " + QuotedQuestion(cards.questions[card]) + " is also at " +
                Place(folderText, observer.fileNames()[earlier.file], earlier.questionLine));
    }
}

// A refusal of the plan as a finding: at the card that does not fit, at the file it is
// about, or at the folder.
void AddRefusal(const PlanRefusal& refusal, const SourceList& sources, CheckObserver& observer) {
    if (refusal.kind == PlanRefusal::Kind::kNotFound) {
        // Files left out were told one by one.
        if (observer.findings().empty())
            observer.Add("", 0,
                         sources.state == SourceList::Folder::kMissing && !sources.folder.empty()
                             ? kNoFolder
                             : kNoQuizFile);
        return;
    }
    const std::vector<CardOrigin>& origins = observer.cardOrigins();
    if (refusal.card >= 0 && static_cast<std::size_t>(refusal.card) < origins.size()) {
        const CardOrigin& origin = origins[refusal.card];
        observer.Add(observer.fileNames()[origin.file], origin.firstLine, refusal.message);
    } else {
        observer.Add(refusal.file, refusal.file.empty() ? 0 : 1, refusal.message);
    }
}

}  // namespace

FolderCheck CheckFolder(const std::string& startDirectory, const std::string& folderText) {
    FolderCheck check;
    const auto store = std::make_unique<CardStore>();
    CardStore& cards = *store;
    // The check is given no password: the plan counts the merged quiz file without one.
    const CreateRequest request{startDirectory, folderText, ""};
    CheckObserver observer(cards);
    const SourceList sources = CollectSources(startDirectory, folderText, &observer);
    const MergeLimits limits = MergeSources(sources, cards, &observer);
    const CreatePlan plan = PlanOutputs(request, sources, limits, cards);
    if (plan.refusal && (plan.refusal->kind == PlanRefusal::Kind::kUnknownCodePage ||
                         plan.refusal->kind == PlanRefusal::Kind::kUnreadableFolder)) {
        check.readable = false;
        check.failure = plan.refusal->message;
        return check;
    }

    if (observer.beyondSourceTable() > 0) {
        observer.Add(
            observer.firstBeyondSourceTable(), 1,
            "over the limit of " + std::to_string(kMaxSources) +
                " quiz files: this file and every later one are left out (" +
                CountOf(static_cast<std::size_t>(observer.beyondSourceTable()), "file", "files") +
                ")");
    }
    AddRepeatedQuestions(folderText, cards, observer);
    if (plan.refusal)
        AddRefusal(*plan.refusal, sources, observer);

    check.files = observer.quizFiles();
    check.cards = cards.count;
    check.findings = std::move(observer.findings());
    std::stable_sort(check.findings.begin(), check.findings.end(),
                     [](const Finding& a, const Finding& b) {
                         if (a.file != b.file)
                             return platform::ListingOrderLess(a.file, b.file);
                         return a.line < b.line;
                     });
    return check;
}

std::string FindingText(const std::string& folderText, const Finding& finding) {
    if (finding.file.empty())
        return ShownName(folderText) + ": " + finding.message;
    return Place(folderText, finding.file, finding.line) + ": " + finding.message;
}

std::string CheckSummary(const FolderCheck& check) {
    return CountOf(static_cast<std::size_t>(check.files), "file", "files") + ", " +
           CountOf(static_cast<std::size_t>(check.cards), "card", "cards") + ", " +
           CountOf(check.findings.size(), "finding", "findings");
}
