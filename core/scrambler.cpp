#include "scrambler.h"

#include <cstring>
#include <utility>

namespace {

// Four passes of swaps. A position j qualifies in a pass when it lies past the first
// line feed, is a multiple of the pass's stride and j + offset stays inside the text.
// Small strides move nearly every byte; far offsets carry bytes away from their line.
// The second pass's offset follows the length, so texts of different lengths scramble
// differently.
struct Pass {
    std::size_t stride;
    std::size_t fixedOffset;  // unused by the length-dependent pass
};
constexpr Pass kPasses[4] = {{3, 170}, {5, 0}, {7, 1023}, {11, 37}};
constexpr std::size_t kLengthDependentPass = 1;
constexpr std::size_t kLengthModulus = 101;

std::size_t PassOffset(std::size_t pass, std::size_t length) {
    return pass == kLengthDependentPass ? length % kLengthModulus : kPasses[pass].fixedOffset;
}

// The first line feed; its bytes and all before it never move.
std::size_t ProtectedEnd(const char* text, std::size_t length) {
    const void* lineFeed = std::memchr(text, '\n', length);
    return lineFeed ? static_cast<std::size_t>(static_cast<const char*>(lineFeed) - text) : 0;
}

// Qualifying positions of a pass: the multiples of the stride in (protectedEnd, limit).
struct Range {
    std::size_t first;
    std::size_t end;  // exclusive
};

Range QualifyingRange(std::size_t pass, std::size_t length, std::size_t protectedEnd) {
    const std::size_t stride = kPasses[pass].stride;
    const std::size_t offset = PassOffset(pass, length);
    const std::size_t first = (protectedEnd / stride + 1) * stride;
    const std::size_t end = offset < length ? length - offset : 0;
    return {first, end};
}

}  // namespace

void ScrambleText(char* text, std::size_t length) {
    const std::size_t protectedEnd = ProtectedEnd(text, length);
    for (std::size_t pass = 0; pass < 4; ++pass) {
        const std::size_t stride = kPasses[pass].stride;
        const std::size_t offset = PassOffset(pass, length);
        const Range range = QualifyingRange(pass, length, protectedEnd);
        for (std::size_t j = range.first; j < range.end; j += stride) {
            std::swap(text[j], text[j + offset]);
        }
    }
}

void UnscrambleText(char* text, std::size_t length) {
    const std::size_t protectedEnd = ProtectedEnd(text, length);
    for (std::size_t pass = 4; pass-- > 0;) {
        const std::size_t stride = kPasses[pass].stride;
        const std::size_t offset = PassOffset(pass, length);
        const Range range = QualifyingRange(pass, length, protectedEnd);
        if (range.first >= range.end) {
            continue;
        }
        // The last qualifying position, then downwards.
        std::size_t j = range.first + (range.end - 1 - range.first) / stride * stride;
        for (;; j -= stride) {
            std::swap(text[j], text[j + offset]);
            if (j == range.first) {
                break;
            }
        }
    }
}
