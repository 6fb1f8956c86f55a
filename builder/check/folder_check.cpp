/*
 * Runs the stages a create begins with, with a CheckObserver attached, and turns what it saw into
 * a sorted list of findings. CheckFolder drives this: the stages fill the card store and the
 * observer, then file-limit, repeated-question and refusal findings are added to those the
 * observer already holds. The store and observer live only for that call; the counts and findings
 * leave in the FolderCheck. FindingText and CheckSummary word that result, and NotFoundReasons
 * runs a whole check to get its lines.
 */
#include "builder/check/folder_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "builder/check/question_table.h"
#include "builder/common/message_text.h"
#include "builder/common/path_name.h"
#include "builder/pipeline/front_stages.h"
#include "builder/write/file_output.h"
#include "core/card_store.h"
#include "platform/directory_search.h"

namespace {

constexpr const char* kNoQuizFile = "no quiz file (*.sqa) here: a create answers \"Not found.\"";
constexpr const char* kNoFolderGiven = "no folder given: a create answers \"Not found.\"";
constexpr const char* kNoFolder = "no folder here: a create answers \"Not found.\"";
constexpr const char* kNotAFolder =
    "a file, not a folder: give the folder that holds the quiz files; a create answers "
    "\"Not found.\"";

// False also when nothing is there or stat fails. stat follows symbolic links, so a link to a
// folder counts as a folder.
bool SomethingOtherThanAFolderAt(const std::string& path) {
    struct stat status {};
    return !path.empty() && stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

std::string Place(const std::string& folderText, const std::string& file, std::size_t line) {
    return ShownName(JoinPath(folderText, file)) + ":" + std::to_string(line);
}

// Needs the question hashes and card origins that the observer gathers during the merge. Each
// repeat points at the first card with that question: if cards 0, 4 and 9 share one, the findings
// are 4 with 0 and 9 with 0, never 9 with 4.
void AddRepeatedQuestions(const std::string& folderText, const CardStore& cards,
                          CheckObserver& observer) {
    for (const auto& [card, first] : RepeatedQuestions(cards, observer.questionHashes())) {
        const CardOriginObserver::Origin here = observer.OriginOf(card);
        const CardOriginObserver::Origin earlier = observer.OriginOf(first);
        observer.Add(
            observer.fileNames()[here.file], here.questionLine,
            "question " + QuotedExcerpt(cards.questions[card]) + " is also at " +
                Place(folderText, observer.fileNames()[earlier.file], earlier.questionLine));
    }
}

// A refusal of the plan as a finding: at the card that does not fit, at the file it is
// about, or at the folder.
void AddRefusal(const PlanRefusal& refusal, const SourceList& sources, CheckObserver& observer) {
    if (refusal.kind == PlanRefusal::Kind::kNotFound) {
        // Files left out were told one by one.
        if (observer.findings().empty()) {
            const char* reason = kNoQuizFile;
            if (sources.folder.empty())
                reason = kNoFolderGiven;
            else if (sources.state == SourceList::Folder::kMissing)
                reason = SomethingOtherThanAFolderAt(sources.folder) ? kNotAFolder : kNoFolder;
            observer.Add("", 0, reason);
        }
        return;
    }
    // A negative file index means that the refusal belongs to no known card; it then goes to the
    // file it names.
    if (const CardOriginObserver::Origin origin = observer.OriginOf(refusal.card);
        origin.file >= 0) {
        observer.Add(observer.fileNames()[origin.file], origin.line, refusal.message);
    } else {
        observer.Add(refusal.file, refusal.file.empty() ? 0 : 1, refusal.message);
    }
}

}  // namespace

Result<FolderCheck> CheckFolder(const std::string& startDirectory, const std::string& folderText) {
    FolderCheck check;
    // The merge empties the store before it reads.
    const auto store = std::make_unique_for_overwrite<CardStore>();
    CardStore& cards = *store;
    // The check is given no password: the plan counts the merged quiz file without one.
    const CreateRequest request{startDirectory, folderText, "", true};
    CheckObserver observer(cards);
    const auto [sources, plan] = RunFrontStages(request, cards, &observer);
    // These two refusals end the check without a result; every other one becomes a finding further
    // down.
    if (plan.refusal && (plan.refusal->kind == PlanRefusal::Kind::kUnknownCodePage ||
                         plan.refusal->kind == PlanRefusal::Kind::kUnreadableFolder)) {
        return Result<FolderCheck>::Refused(plan.refusal->message);
    }

    // One finding, placed at the first file beyond the limit, stands for all of them and gives
    // their number.
    if (observer.beyondSourceTable() > 0) {
        observer.Add(
            observer.firstBeyondSourceTable(), 1,
            "over the limit of " + std::to_string(kMaxSources) +
                " quiz files: this file and every later one are left out (" +
                CountOf(static_cast<std::size_t>(observer.beyondSourceTable()), "file", "files") +
                ")");
    }
    AddRepeatedQuestions(folderText, cards, observer);
    // Comes after the other additions, because a not-found refusal adds its general reason only
    // when there are no findings yet.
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
    return Result<FolderCheck>::Made(std::move(check));
}

std::string FindingText(const std::string& folderText, const Finding& finding) {
    // An empty folder text is shown, so that the line does not start with its colon.
    if (finding.file.empty())
        return (folderText.empty() ? "\"\"" : ShownName(folderText)) + ": " + finding.message;
    return Place(folderText, finding.file, finding.line) + ": " + finding.message;
}

std::string CheckSummary(const FolderCheck& check) {
    return CountOf(static_cast<std::size_t>(check.files), "file", "files") + ", " +
           CountOf(static_cast<std::size_t>(check.cards), "card", "cards") + ", " +
           CountOf(check.findings.size(), "finding", "findings");
}

// Reads the folder again, so the reasons describe it as it is at this call. A refused check gives
// an empty list.
std::vector<std::string> NotFoundReasons(const std::string& startDirectory,
                                         const std::string& folderText) {
    std::vector<std::string> reasons;
    const Result<FolderCheck> check = CheckFolder(startDirectory, folderText);
    if (!check)
        return reasons;
    for (const Finding& finding : check.value().findings)
        reasons.push_back(FindingText(folderText, finding));
    return reasons;
}
