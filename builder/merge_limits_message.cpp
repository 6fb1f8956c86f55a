/*
 * Turns the counts and flags of a merge into one sentence for the user. LimitsSentence collects a
 * clause for each limit that was reached, in a fixed order, and joins them at the end;
 * CreatedMessage puts its own word in front.
 */
#include "builder/merge_limits_message.h"

#include <vector>

#include "core/quiz_limits.h"

namespace {

std::string Files(int count) {
    return std::to_string(count) + (count == 1 ? " file" : " files");
}

}  // namespace

std::string CreatedMessage(const MergeLimits& limits) {
    // No space is added here, because a sentence that is not empty begins with one.
    return "Created." + LimitsSentence(limits);
}

std::string LimitsSentence(const MergeLimits& limits) {
    std::vector<std::string> clauses;
    if (limits.entriesBeyondTable > 0) {
        clauses.push_back("only the first " + std::to_string(kMaxSources) +
                          " quiz files were read (" + Files(limits.entriesBeyondTable) +
                          " left out)");
    }
    if (limits.pathsTooLong > 0) {
        // The longest path named is one byte below kPathBytes, the same bound the plan states for
        // the folder path.
        clauses.push_back(Files(limits.pathsTooLong) + " with a path over " +
                          std::to_string(kPathBytes - 1) + " bytes left out");
    }
    if (limits.filesTooLarge > 0) {
        clauses.push_back(Files(limits.filesTooLarge) + " over " +
                          std::to_string(kMaxQuizFileBytes) + " bytes left out");
    }
    if (limits.filesUnreadable > 0)
        clauses.push_back(Files(limits.filesUnreadable) + " that could not be read left out");
    if (limits.cardLimitReached) {
        clauses.push_back("the cards stop at " + std::to_string(kMaxCards) +
                          ", the rest were left out");
    }
    if (limits.textsShortened > 0) {
        clauses.push_back(std::to_string(limits.textsShortened) +
                          (limits.textsShortened == 1 ? " card text" : " card texts") + " cut to " +
                          std::to_string(kMaxTextLength) + " bytes");
    }
    if (limits.linesSplit > 0) {
        // Noun and verb must agree, so both are chosen by the same test: 1 line was split, 2 lines
        // were split.
        clauses.push_back(std::to_string(limits.linesSplit) +
                          (limits.linesSplit == 1 ? " line longer than " : " lines longer than ") +
                          std::to_string(kMaxLineBytes) +
                          (limits.linesSplit == 1 ? " bytes was split" : " bytes were split"));
    }
    std::string message;
    for (std::size_t i = 0; i < clauses.size(); ++i) {
        // The first clause brings the heading and later ones a semicolon, so two clauses A and B
        // give " Limits reached: A; B."
        message += i == 0 ? " Limits reached: " : "; ";
        message += clauses[i];
    }
    if (!clauses.empty())
        message += '.';
    return message;
}
