#include "core/utf8_validation.h"

#include <array>

#include "platform/code_page.h"

namespace {

// What a byte needs to start a character: how many continuation bytes follow it, and the
// range the first of them must lie in (the narrower ranges keep out overlong forms,
// surrogates and values past U+10FFFF).
struct LeadRule {
    signed char continuations = -1;  // -1: the byte cannot start a character
    unsigned char firstLow = 0x80;
    unsigned char firstHigh = 0xBF;
};

constexpr std::array<LeadRule, 256> MakeLeadRules() {
    std::array<LeadRule, 256> rules{};
    for (int lead = 0xC2; lead <= 0xDF; ++lead)
        rules[lead] = {1};
    for (int lead = 0xE0; lead <= 0xEF; ++lead)
        rules[lead] = {2};
    for (int lead = 0xF0; lead <= 0xF4; ++lead)
        rules[lead] = {3};
    rules[0xE0] = {2, 0xA0, 0xBF};
    rules[0xED] = {2, 0x80, 0x9F};
    rules[0xF0] = {3, 0x90, 0xBF};
    rules[0xF4] = {3, 0x80, 0x8F};
    return rules;
}

constexpr std::array<LeadRule, 256> kLeadRules = MakeLeadRules();

}  // namespace

InvalidUtf8 FindInvalidUtf8(std::string_view text, std::size_t from) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = from;
    while (i < text.size()) {
        if (bytes[i] < 0x80) {
            i = platform::AsciiRunEnd(text, i);
            continue;
        }
        const LeadRule rule = kLeadRules[bytes[i]];
        if (rule.continuations < 0)
            return {i, 1};
        const auto continuations = static_cast<std::size_t>(rule.continuations);
        if (i + continuations < text.size()) {
            // The whole character is there: one test of each byte, no search for where it fails.
            bool valid = bytes[i + 1] >= rule.firstLow && bytes[i + 1] <= rule.firstHigh;
            for (std::size_t k = 2; k <= continuations; ++k)
                valid = valid && (bytes[i + k] & 0xC0) == 0x80;
            if (valid) {
                i += continuations + 1;
                continue;
            }
        }
        std::size_t matched = 1;
        for (int k = 0; k < rule.continuations; ++k, ++matched) {
            if (i + matched >= text.size())
                return {i, matched};
            const unsigned char next = bytes[i + matched];
            const unsigned char low = k == 0 ? rule.firstLow : 0x80;
            const unsigned char high = k == 0 ? rule.firstHigh : 0xBF;
            if (next < low || next > high)
                return {i, matched};
        }
        i += matched;
    }
    return {};
}
