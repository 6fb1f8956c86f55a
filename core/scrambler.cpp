#include "core/scrambler.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// Four passes of swaps. A position j qualifies in a pass when it lies past the first
// line feed, is a multiple of the pass's stride and j + offset stays inside the text.
// The first pass swaps every pair of neighbours, so that even in the smallest quiz no
// word keeps its letters in order; the second carries a quarter of the bytes five
// places on; the third carries a seventh of them across a few lines; the fourth's offset
// follows the length (0 to 36), so texts of different lengths scramble differently.
// Every pass moves bytes as soon as the text is longer than its offset, which keeps a
// quiz of one card as unreadable as one of thousands.
struct Pass {
    std::size_t stride;
    std::size_t fixedOffset;  // unused by the length-dependent pass
};
constexpr Pass kPasses[4] = {{2, 1}, {4, 5}, {7, 331}, {11, 0}};
constexpr std::size_t kLengthDependentPass = 3;
constexpr std::size_t kLengthModulus = 37;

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

// Swaps the neighbours of every pair that starts at an even position in [first, end).
// Sixteen bytes at a time, as two 64-bit lanes that GCC and Clang map onto one vector
// register: exchanging the two bytes of each 16-bit unit is the same operation in either
// byte order.
void SwapNeighbourPairs(char* text, std::size_t first, std::size_t end) {
    using Lanes = std::uint64_t __attribute__((vector_size(16)));
    constexpr std::uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
    const Lanes lowBytes = {kLowBytes, kLowBytes};
    std::size_t j = first;
    for (; j + 15 <= end; j += 16) {
        Lanes block;
        std::memcpy(&block, text + j, sizeof block);
        block = ((block & lowBytes) << 8) | ((block >> 8) & lowBytes);
        std::memcpy(text + j, &block, sizeof block);
    }
    for (; j < end; j += 2) {
        std::swap(text[j], text[j + 1]);
    }
}

// Swaps the byte at every qualifying position of a pass with the byte `offset` further on.
// When the offset is no multiple of the stride, the far ends are never qualifying
// positions themselves, so the swaps touch disjoint pairs and their order does not matter:
// four at a time, loads before stores, keeps the memory system busy. Otherwise the swaps
// chain and run one by one in the given direction.
void RunPass(char* text, Range range, std::size_t stride, std::size_t offset, bool descending) {
    if (range.first >= range.end) {
        return;
    }
    if (stride == 2 && offset == 1) {
        SwapNeighbourPairs(text, range.first, range.end);
        return;
    }
    if (offset % stride != 0) {
        std::size_t j = range.first;
        if (range.end > 3 * stride) {
            const std::size_t stride2 = 2 * stride;
            const std::size_t stride3 = 3 * stride;
            char* near = text + j;
            char* const nearEnd = text + (range.end - stride3);
            for (; near < nearEnd; near += 4 * stride) {
                char* const far = near + offset;
                const char a0 = near[0], a1 = near[stride], a2 = near[stride2], a3 = near[stride3];
                const char b0 = far[0], b1 = far[stride], b2 = far[stride2], b3 = far[stride3];
                near[0] = b0, near[stride] = b1, near[stride2] = b2, near[stride3] = b3;
                far[0] = a0, far[stride] = a1, far[stride2] = a2, far[stride3] = a3;
            }
            j = static_cast<std::size_t>(near - text);
        }
        for (; j < range.end; j += stride) {
            std::swap(text[j], text[j + offset]);
        }
        return;
    }
    if (!descending) {
        for (std::size_t j = range.first; j < range.end; j += stride) {
            std::swap(text[j], text[j + offset]);
        }
        return;
    }
    // The last qualifying position, then downwards.
    for (std::size_t j = range.first + (range.end - 1 - range.first) / stride * stride;;
         j -= stride) {
        std::swap(text[j], text[j + offset]);
        if (j == range.first) {
            break;
        }
    }
}

}  // namespace

void ScrambleText(char* text, std::size_t length) {
    const std::size_t protectedEnd = ProtectedEnd(text, length);
    for (std::size_t pass = 0; pass < 4; ++pass) {
        RunPass(text, QualifyingRange(pass, length, protectedEnd), kPasses[pass].stride,
                PassOffset(pass, length), false);
    }
}

void UnscrambleText(char* text, std::size_t length) {
    const std::size_t protectedEnd = ProtectedEnd(text, length);
    for (std::size_t pass = 4; pass-- > 0;) {
        RunPass(text, QualifyingRange(pass, length, protectedEnd), kPasses[pass].stride,
                PassOffset(pass, length), true);
    }
}
