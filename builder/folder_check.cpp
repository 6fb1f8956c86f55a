/*
 * Checks a folder by running the merge with an observer attached, then turns what was gathered
 * into a sorted list of findings. MergeFolder has to come first: the later steps read the global
 * card store, card origins, question hashes and source count, where one card index serves both the
 * store and the origins. Those steps add their findings to the same observer, whose list is moved
 * out at the end and sorted by file and line. Two further functions turn a finding and the whole
 * result into text.
 */
#include "builder/folder_check.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "builder/create_command.h"
#include "builder/file_output.h"
#include "builder/merged_quiz_writer.h"
#include "builder/question_table.h"
#include "builder/source_merge.h"
#include "core/card_store.h"
#include "core/quiz_limits.h"
#include "platform/directory_search.h"

namespace {

constexpr const char* kNoQuizFile = "no quiz file (*.sqa) here: a create answers \"Not found.\"";

// The plural goes with every count but 1: "0 files", "1 file", "2 files".
std::string Count(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Place(const std::string& folderText, const std::string& file, std::size_t line) {
    return JoinPath(folderText, file) + ":" + std::to_string(line);
}

// A question as it stands in a message: cut short, at a character boundary.
std::string QuotedQuestion(std::string_view text) {
    constexpr std::size_t kShown = 40;
    if (text.size() <= kShown)
        return "\"" + std::string(text) + "\"";
    // The size test above guarantees that text[40] exists. When that byte continues a UTF-8
    // character, the cut moves back to the character's first byte: a character that fills bytes 39
    // to 41 is left out whole, and 39 bytes remain.
    std::size_t length = kShown;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return "\"" + std::string(text.substr(0, length)) + "...\"";
}

void AddRepeatedQuestions(const std::string& folderText, CheckObserver& observer) {
    for (const auto& [card, first] : RepeatedQuestions(g_questionHashes, g_cardStore.count)) {
        // The finding is placed at the repeat, and its message points back to the earlier card.
        const CardOrigin& here = g_cardOrigins[card];
        const CardOrigin& earlier = g_cardOrigins[first];
        observer.Add(
            observer.fileNames()[here.file], here.questionLine,
            "question " + QuotedQuestion(g_cardStore.questions[card]) + " is also at " +
                Place(folderText, observer.fileNames()[earlier.file], earlier.questionLine));
    }
}

void AddMergedSizeLimit(const std::string& outputName, CheckObserver& observer) {
    // Counted without a password: the check is given none. The card lines were counted as
    // they were read; the writer's own count finds the place only when they do not fit.
    if (MergedTextLength(g_cardStore, outputName, "", 0) + observer.cardLineBytes() <=
        kMaxQuizFileBytes)
        return;
    // The number of cards that fit is also the zero-based index of the first that does not: with
    // 120 fitting, cards 0 to 119 are in and card 120 gets the finding.
    const int fit = CardsThatFitMergedQuiz(g_cardStore, outputName, "");
    const CardOrigin& origin = g_cardOrigins[fit];
    observer.Add(observer.fileNames()[origin.file], origin.firstLine,
                 "the merged quiz file passes " + std::to_string(kMaxQuizFileBytes) +
                     " bytes with this card: only the first " + std::to_string(fit) + " of " +
                     std::to_string(g_cardStore.count) + " cards fit, and a create writes nothing");
}

}  // namespace

FolderCheck CheckFolder(const std::string& folderText) {
    FolderCheck check;
    if (folderText.empty()) {
        // As in a create: no folder holds no quiz file (and the current one is not searched).
        check.findings.push_back({"", 0, kNoQuizFile});
        return check;
    }
    const std::string outputName = OutputNameFromFolder(folderText);
    CheckObserver observer("e_" + outputName + ".sqa");
    MergeLimits limits;
    std::string reason;
    // On failure the findings gathered so far are dropped, and the file and card counts stay 0.
    if (!MergeFolder(folderText, limits, reason, &observer)) {
        check.readable = false;
        check.failure = CannotMessage("read", folderText, reason);
        return check;
    }

    if (observer.beyondSourceTable() > 0) {
        observer.Add(observer.firstBeyondSourceTable(), 1,
                     "over the limit of " + std::to_string(kMaxSources) +
                         " quiz files: this file and every later one are left out (" +
                         Count(observer.beyondSourceTable(), "file", "files") + ")");
    }
    AddRepeatedQuestions(folderText, observer);
    AddMergedSizeLimit(outputName, observer);
    if (g_sourceCount == 0 && observer.findings().empty())
        observer.Add("", 0, kNoQuizFile);

    check.files = observer.quizFiles();
    check.cards = g_cardStore.count;
    check.findings = std::move(observer.findings());
    // Stable, so that findings on the same line keep the order in which they were added: those of
    // the merge, then repeated questions, then the size limit.
    std::stable_sort(check.findings.begin(), check.findings.end(),
                     [](const Finding& a, const Finding& b) {
                         if (a.file != b.file)
                             return ListingOrderLess(a.file, b.file);
                         return a.line < b.line;
                     });
    return check;
}

std::string FindingText(const std::string& folderText, const Finding& finding) {
    // An empty file name marks a finding about the folder itself, whose line number is not
    // printed.
    if (finding.file.empty())
        return folderText + ": " + finding.message;
    return Place(folderText, finding.file, finding.line) + ": " + finding.message;
}

std::string CheckSummary(const FolderCheck& check) {
    return Count(check.files, "file", "files") + ", " + Count(check.cards, "card", "cards") + ", " +
           Count(static_cast<int>(check.findings.size()), "finding", "findings");
}
