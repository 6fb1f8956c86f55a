#include "core/utf8_validation.h"

#include "platform/code_page.h"

namespace {

// How many continuation bytes follow `lead`, and the range the first of them must lie in
// (the narrower ranges keep out overlong forms, surrogates and values past U+10FFFF).
struct LeadRule {
    int continuations = -1;  // -1: the byte cannot start a character
    unsigned char firstLow = 0x80;
    unsigned char firstHigh = 0xBF;
};

LeadRule RuleFor(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF)
        return {1};
    if (lead == 0xE0)
        return {2, 0xA0, 0xBF};
    if (lead == 0xED)
        return {2, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF)
        return {2};
    if (lead == 0xF0)
        return {3, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3)
        return {3};
    if (lead == 0xF4)
        return {3, 0x80, 0x8F};
    return {};
}

}  // namespace

InvalidUtf8 FindInvalidUtf8(std::string_view text, std::size_t from) {
    for (std::size_t i = platform::AsciiRunEnd(text, from); i < text.size();
         i = platform::AsciiRunEnd(text, i)) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const LeadRule rule = RuleFor(lead);
        if (rule.continuations < 0)
            return {i, 1};
        std::size_t matched = 1;
        for (int k = 0; k < rule.continuations; ++k, ++matched) {
            if (i + matched >= text.size())
                return {i, matched};
            const auto next = static_cast<unsigned char>(text[i + matched]);
            const unsigned char low = k == 0 ? rule.firstLow : 0x80;
            const unsigned char high = k == 0 ? rule.firstHigh : 0xBF;
            if (next < low || next > high)
                return {i, matched};
        }
        i += matched;
    }
    return {};
}
