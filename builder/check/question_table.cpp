#include "builder/check/question_table.h"

#include <algorithm>
#include <functional>

#include "core/card_store.h"
#include "core/quiz_limits.h"

namespace {

// An open-addressing table of card numbers, filled in one go from hashes taken during the
// reading, so that it stays in the cache: a folder at the card limit is checked in a
// fraction of its merge, which a node per card, or a table visited between the reads of
// lines, would not allow.
constexpr std::size_t kSlots = 16384;  // a power of two over twice kMaxCards
static_assert(kSlots >= 2 * kMaxCards);
static_assert(kMaxCards <= INT16_MAX);
constexpr std::int16_t kEmptySlot = -1;

}  // namespace

std::uint64_t HashQuestion(std::string_view question) {
    if (question.empty())
        return 0;
    const std::uint64_t hash = std::hash<std::string_view>{}(question);
    return hash != 0 ? hash : 1;
}

std::vector<std::pair<int, int>> RepeatedQuestions(const CardStore& cards,
                                                   const std::vector<std::uint64_t>& hashes) {
    std::vector<std::int16_t> questionSlots(kSlots, kEmptySlot);
    const int count = std::min(cards.count, static_cast<int>(hashes.size()));
    std::vector<std::pair<int, int>> repeated;
    for (int card = 0; card < count; ++card) {
        const std::uint64_t hash = hashes[card];
        if (hash == 0)
            continue;
        for (std::size_t index = hash & (kSlots - 1);; index = (index + 1) & (kSlots - 1)) {
            const int other = questionSlots[index];
            if (other == kEmptySlot) {
                questionSlots[index] = static_cast<std::int16_t>(card);
                break;
            }
            if (hashes[other] == hash &&
                std::string_view(cards.questions[other]) == cards.questions[card]) {
                repeated.emplace_back(card, other);
                break;
            }
        }
    }
    return repeated;
}
