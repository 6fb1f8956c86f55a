/*
 * Recognises a quiz file that an earlier import wrote and counts how a new set of cards differs
 * from it. ImportedQuizHeader builds the first line, which the import writes and EarlierImport
 * compares against, so both sides agree byte for byte. EarlierImport reads the file into lines,
 * checks the first two and pairs the rest into cards, which CompareCards then takes as its earlier
 * side. Whatever fails while reading comes back as a refusal with its reason.
 */
#include "builder/exchange/earlier_import.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "builder/common/message_text.h"
#include "core/quiz_limits.h"
#include "platform/careful_file.h"

namespace {

constexpr std::string_view kQuestionFirstUtf8 = "QAU";

// The file's lines, without their line ends; at most `limit` bytes are read.
Result<std::vector<std::string>> ReadLines(const std::string& path, std::size_t limit) {
    std::string why;
    const platform::OwnedFile file = platform::OpenRegularFileForReading(path, why);
    if (!file)
        return Result<std::vector<std::string>>::Refused(CannotMessage("read", path, why));
    // Another user's file is theirs, whatever it holds.
    if (struct stat status{}; fstat(fileno(file.get()), &status) != 0 || status.st_uid != geteuid())
        return Result<std::vector<std::string>>::Refused(
            QuotedName(path) + " exists already and belongs to another user: it is not replaced.");
    // One byte more than the limit is asked for, so that a file of exactly `limit` bytes passes
    // and a longer one is noticed without being read to its end.
    std::string bytes(limit + 1, '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    if (std::ferror(file.get()))
        return Result<std::vector<std::string>>::Refused(
            CannotMessage("read", path, std::strerror(errno)));
    if (bytes.size() > limit)
        return Result<std::vector<std::string>>::Refused(
            CannotMessage("read", path, "larger than a quiz file"));
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        if (line.ends_with('\r'))
            line.pop_back();
        lines.push_back(std::move(line));
        at = end + 1;
    }
    return Result<std::vector<std::string>>::Made(std::move(lines));
}

}  // namespace

std::string ImportedQuizHeader(std::string_view title) {
    std::string header(kQuestionFirstUtf8);
    header += kImportMark;
    header += title;
    return header;
}

Result<std::vector<DeckCard>> EarlierImport(const std::string& path, std::string_view title) {
    Result<std::vector<std::string>> lines = ReadLines(path, kMaxQuizFileBytes);
    if (!lines)
        return Result<std::vector<DeckCard>>::Refused(lines.reason());
    const std::vector<std::string>& text = lines.value();
    if (text.size() < 2 || text[0] != ImportedQuizHeader(title) || !text[1].empty()) {
        return Result<std::vector<DeckCard>>::Refused(
            QuotedName(path) +
            " exists already, and it is no quiz file that an import of this deck wrote (its "
            "header line does not start \"" +
            ImportedQuizHeader("") +
            "\" and the deck's title, or it has a password): it is "
            "not replaced.");
    }
    std::vector<DeckCard> cards;
    for (std::size_t i = 2; i + 1 < text.size(); i += 2)
        cards.push_back({text[i], text[i + 1], i + 1});
    return Result<std::vector<DeckCard>>::Made(std::move(cards));
}

CardChanges CompareCards(const std::vector<DeckCard>& earlier, const std::vector<DeckCard>& now) {
    // Each question's earlier answers, in order, and how many of them are matched so far.
    std::map<std::string_view, std::pair<std::vector<std::string_view>, std::size_t>> answers;
    for (const DeckCard& card : earlier)
        answers[card.question].first.push_back(card.answer);
    CardChanges changes;
    std::size_t matched = 0;
    for (const DeckCard& card : now) {
        const auto found = answers.find(card.question);
        // With earlier answers a, b and new answers a, c, d to one question, a matches, c counts
        // as changed, and d is added because `taken` has reached 2.
        if (found == answers.end() || found->second.second == found->second.first.size()) {
            ++changes.added;
            continue;
        }
        auto& [earlierAnswers, taken] = found->second;
        if (earlierAnswers[taken++] != card.answer)
            ++changes.changed;
        ++matched;
    }
    // Changed cards are in `matched` too, since each used up an earlier one.
    changes.removed = earlier.size() - matched;
    return changes;
}
