#include "builder/exchange/cloze.h"

#include <algorithm>

namespace {

constexpr int kNoNumber = 0;
constexpr int kMaxNumber = 1000000;

struct Deletion {
    int number = kNoNumber;
    std::size_t start = 0;  // the "{{c"
    std::size_t contentStart = 0;
    std::size_t contentEnd = 0;  // the "}}" that closes it
    std::size_t hintStart = std::string_view::npos;
    std::size_t end = 0;  // past the "}}"
};

// The opening "{{cN::" at `at`: its number and length, or false.
bool ReadOpening(std::string_view text, std::size_t at, int& number, std::size_t& length) {
    if (!text.substr(at).starts_with("{{c"))
        return false;
    std::size_t i = at + 3;
    number = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && number < kMaxNumber) {
        number = number * 10 + (text[i] - '0');
        ++i;
    }
    if (i == at + 3 || number == kNoNumber || !text.substr(i).starts_with("::"))
        return false;
    length = i + 2 - at;
    return true;
}

// Every closed deletion of `text`, in the order of their openings, found in one pass: a
// "}}" closes the innermost opening still open, and a "::" directly inside a deletion
// starts its hint (the last one does). An opening that is never closed is text, and a
// nesting thousands deep costs no more than its length.
std::vector<Deletion> FindDeletions(std::string_view text) {
    std::vector<Deletion> deletions;
    std::vector<Deletion> open;
    std::size_t i = text.find("{{c");
    if (i == std::string_view::npos)
        return deletions;
    while (i < text.size()) {
        int number = 0;
        std::size_t opening = 0;
        if (ReadOpening(text, i, number, opening)) {
            open.push_back({number, i, i + opening});
            i += opening;
        } else if (!open.empty() && text.substr(i).starts_with("}}")) {
            Deletion closed = open.back();
            open.pop_back();
            closed.contentEnd = i;
            closed.end = i + 2;
            deletions.push_back(closed);
            i += 2;
        } else if (!open.empty() && text.substr(i).starts_with("::")) {
            open.back().hintStart = i + 2;
            i += 2;
        } else {
            ++i;
        }
    }
    std::sort(deletions.begin(), deletions.end(),
              [](const Deletion& a, const Deletion& b) { return a.start < b.start; });
    return deletions;
}

std::size_t AnswerEnd(const Deletion& deletion) {
    return deletion.hintStart == std::string_view::npos ? deletion.contentEnd
                                                        : deletion.hintStart - 2;
}

// `text` with each deletion of `hidden` (kNoNumber: none) hidden and the others filled in:
// one walk over the deletions, outermost first, in time in proportion to the text.
std::string Render(std::string_view text, const std::vector<Deletion>& deletions, int hidden) {
    std::string out;
    std::size_t at = 0;
    std::vector<const Deletion*> filling;  // the filled-in deletions `at` is inside
    const auto closeFilled = [&](std::size_t before) {
        while (!filling.empty() && before >= AnswerEnd(*filling.back())) {
            out.append(text.substr(at, AnswerEnd(*filling.back()) - at));
            at = std::max(at, filling.back()->end);
            filling.pop_back();
        }
    };
    for (const Deletion& deletion : deletions) {
        closeFilled(deletion.start);
        if (deletion.start < at)
            continue;  // inside a hint or a hidden deletion
        out.append(text.substr(at, deletion.start - at));
        if (deletion.number == hidden) {
            out += '[';
            if (deletion.hintStart == std::string_view::npos)
                out += "\xE2\x80\xA6";  // …
            else
                out.append(
                    text.substr(deletion.hintStart, deletion.contentEnd - deletion.hintStart));
            out += ']';
            at = deletion.end;
        } else {
            at = deletion.contentStart;
            filling.push_back(&deletion);
        }
    }
    closeFilled(text.size());
    out.append(text.substr(at));
    return out;
}

}  // namespace

std::vector<int> ClozeNumbers(std::string_view text) {
    std::vector<int> numbers;
    for (const Deletion& deletion : FindDeletions(text))
        numbers.push_back(deletion.number);
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

std::string ClozeQuestion(std::string_view text, int number) {
    return Render(text, FindDeletions(text), number);
}

std::string ClozeAnswer(std::string_view text) {
    return Render(text, FindDeletions(text), kNoNumber);
}
