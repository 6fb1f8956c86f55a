/*
 * Builds the text told to the user from the counters and the list of files in MergeLimits.
 * LimitsSentence makes one clause for each limit that was reached, in a fixed order, and joins
 * them; LeftOutNames adds file names to the clauses whose files the list records. CreatedMessage
 * and NotFoundMessage put their own opening word in front, so both outcomes explain the limits
 * alike.
 */
#include "builder/pipeline/merge_limits_message.h"

#include <vector>

#include "builder/common/message_text.h"
#include "core/quiz_limits.h"

namespace {

// The names of the files left out, so that the author knows which to look at.
constexpr std::size_t kNamesShown = 3;

std::string Files(int count) {
    return CountOf(static_cast<std::size_t>(count), "file", "files");
}

// " (a.sqa, b.sqa, c.sqa and 2 more)": the files left out for `reason`.
std::string LeftOutNames(const MergeLimits& limits, LeftOutReason reason) {
    std::string text;
    std::size_t count = 0;
    for (const LeftOutFile& file : limits.filesLeftOut) {
        if (file.reason != reason)
            continue;
        // Names stop after three but the count goes on, so five files show three names and "and 2
        // more".
        if (count < kNamesShown)
            text += (count == 0 ? " (" : ", ") + ShownName(file.name);
        ++count;
    }
    if (count > kNamesShown)
        text += " and " + std::to_string(count - kNamesShown) + " more";
    // The opening bracket came with the first name, so it is closed only when there was one; with
    // no match the clause gets nothing added.
    return count > 0 ? text + ")" : text;
}

}  // namespace

std::string LimitsSentence(const MergeLimits& limits) {
    std::vector<std::string> clauses;
    if (limits.entriesBeyondTable > 0) {
        // No names here: CollectSources only counts these files and does not put them in
        // `filesLeftOut`.
        clauses.push_back("only the first " + std::to_string(kMaxSources) +
                          " quiz files were read (" + Files(limits.entriesBeyondTable) +
                          " left out)");
    }
    if (limits.pathsTooLong > 0) {
        // The limit told is one less than kPathBytes because the listing leaves out a path of
        // kPathBytes or more: with 1024, the longest path taken has 1023 bytes.
        clauses.push_back(Files(limits.pathsTooLong) + " with a path over " +
                          std::to_string(kPathBytes - 1) + " bytes left out" +
                          LeftOutNames(limits, LeftOutReason::kPathTooLong));
    }
    if (limits.filesTooLarge > 0) {
        clauses.push_back(Files(limits.filesTooLarge) + " over " +
                          std::to_string(kMaxQuizFileBytes) + " bytes left out" +
                          LeftOutNames(limits, LeftOutReason::kTooLarge));
    }
    if (limits.filesUnreadable > 0) {
        clauses.push_back(Files(limits.filesUnreadable) + " that could not be read left out" +
                          LeftOutNames(limits, LeftOutReason::kUnreadable));
    }
    if (limits.linksOutOfFolder > 0) {
        clauses.push_back(CountOf(static_cast<std::size_t>(limits.linksOutOfFolder),
                                  "link to a file outside the folder",
                                  "links to files outside the folder") +
                          " left out" + LeftOutNames(limits, LeftOutReason::kLinkOutOfFolder));
    }
    if (limits.cardLimitReached) {
        clauses.push_back("the cards stop at " + std::to_string(kMaxCards) +
                          ", the rest were left out");
    }
    if (limits.textsShortened > 0) {
        clauses.push_back(
            CountOf(static_cast<std::size_t>(limits.textsShortened), "card text", "card texts") +
            " cut to " + std::to_string(kMaxTextLength) + " bytes");
    }
    if (limits.linesSplit > 0) {
        // The byte limit stands between noun and verb, so the verb has to be chosen apart from the
        // noun to agree with the count.
        clauses.push_back(CountOf(static_cast<std::size_t>(limits.linesSplit), "line longer than ",
                                  "lines longer than ") +
                          std::to_string(kMaxLineBytes) +
                          (limits.linesSplit == 1 ? " bytes was split" : " bytes were split"));
    }
    std::string sentence;
    for (std::size_t i = 0; i < clauses.size(); ++i) {
        // The leading space lets the sentence follow "Created." directly. Two clauses give "
        // Limits reached: a; b.", and none gives an empty string.
        sentence += i == 0 ? " Limits reached: " : "; ";
        sentence += clauses[i];
    }
    if (!clauses.empty())
        sentence += '.';
    return sentence;
}

std::string CreatedMessage(const MergeLimits& limits) {
    return "Created." + LimitsSentence(limits);
}

std::string NotFoundMessage(const MergeLimits& limits) {
    return "Not found." + LimitsSentence(limits);
}
