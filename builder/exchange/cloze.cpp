#include "builder/exchange/cloze.h"

#include <algorithm>

namespace {

constexpr int kNoNumber = 0;
constexpr int kMaxNumber = 1000000;

struct Deletion {
    int number = kNoNumber;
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

// The deletion that starts at `at`, with deletions nested inside it; false when none
// starts there or it is never closed.
bool ReadDeletion(std::string_view text, std::size_t at, Deletion& deletion) {
    std::size_t opening = 0;
    if (!ReadOpening(text, at, deletion.number, opening))
        return false;
    deletion.contentStart = at + opening;
    deletion.hintStart = std::string_view::npos;
    int depth = 0;
    std::size_t i = deletion.contentStart;
    while (i < text.size()) {
        int nestedNumber = 0;
        std::size_t nestedOpening = 0;
        if (ReadOpening(text, i, nestedNumber, nestedOpening)) {
            ++depth;
            i += nestedOpening;
        } else if (text.substr(i).starts_with("}}")) {
            if (depth == 0) {
                deletion.contentEnd = i;
                deletion.end = i + 2;
                return true;
            }
            --depth;
            i += 2;
        } else if (depth == 0 && text.substr(i).starts_with("::")) {
            deletion.hintStart = i + 2;
            i += 2;
        } else {
            ++i;
        }
    }
    return false;
}

// `text` with each deletion of `hidden` (kNoNumber: none) hidden and the others filled in.
std::string Render(std::string_view text, int hidden) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find("{{c", at);
        Deletion deletion;
        if (open == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        out.append(text.substr(at, open - at));
        if (!ReadDeletion(text, open, deletion)) {
            out.append("{{c");
            at = open + 3;
            continue;
        }
        const std::size_t answerEnd = deletion.hintStart == std::string_view::npos
                                          ? deletion.contentEnd
                                          : deletion.hintStart - 2;
        if (deletion.number == hidden) {
            out += '[';
            if (deletion.hintStart == std::string_view::npos)
                out += "\xE2\x80\xA6";  // …
            else
                out.append(
                    text.substr(deletion.hintStart, deletion.contentEnd - deletion.hintStart));
            out += ']';
        } else {
            out += Render(text.substr(deletion.contentStart, answerEnd - deletion.contentStart),
                          hidden);
        }
        at = deletion.end;
    }
    return out;
}

void CollectNumbers(std::string_view text, std::vector<int>& numbers) {
    std::size_t at = 0;
    while ((at = text.find("{{c", at)) != std::string_view::npos) {
        Deletion deletion;
        if (!ReadDeletion(text, at, deletion)) {
            at += 3;
            continue;
        }
        numbers.push_back(deletion.number);
        CollectNumbers(
            text.substr(deletion.contentStart, deletion.contentEnd - deletion.contentStart),
            numbers);
        at = deletion.end;
    }
}

}  // namespace

std::vector<int> ClozeNumbers(std::string_view text) {
    std::vector<int> numbers;
    CollectNumbers(text, numbers);
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

std::string ClozeQuestion(std::string_view text, int number) {
    return Render(text, number);
}

std::string ClozeAnswer(std::string_view text) {
    return Render(text, kNoNumber);
}
