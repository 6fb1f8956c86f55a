/*
 * Works out what Anki needs to know of a card: its guid, its tag and whether it is left out. The
 * results depend only on the card's file name and question, with no random part and no clock,
 * which is what makes the guids repeatable. Changing the hashed input or its order would give
 * existing cards new guids.
 */
#include "builder/exchange/anki/anki_rules.h"

#include <openssl/evp.h>

#include <map>
#include <string_view>
#include <utility>

#include "builder/exchange/unicode_space.h"
#include "core/quiz_file_name.h"

namespace {

// Two hex digits for each byte make a guid of 16 characters.
constexpr unsigned int kGuidBytes = 8;

std::string HexOfDigest(std::string_view input) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    EVP_Digest(input.data(), input.size(), digest, &digestLength, EVP_sha256(), nullptr);
    constexpr std::string_view kHex = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < kGuidBytes && i < digestLength; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0xF];
    }
    return hex;
}

}  // namespace

std::vector<std::string> CardGuids(const std::vector<ExportCard>& cards) {
    std::map<std::pair<std::string_view, std::string_view>, int> seen;
    std::vector<std::string> guids;
    guids.reserve(cards.size());
    for (const ExportCard& card : cards) {
        // A new pair starts at 0 and the count rises after it is read, so equal questions of one
        // file get 0, 1, 2. The keys are views into cards, which outlives the map.
        const int repeat = seen[{card.file, card.question}]++;
        std::string input = card.file;
        // The zero byte marks where the file name ends: without it, "ab" with "c" and "a" with
        // "bc" would hash alike.
        input += '\0';
        input += card.question;
        input += '\0';
        input += std::to_string(repeat);
        guids.push_back(HexOfDigest(input));
    }
    return guids;
}

std::string AnkiTag(std::string_view file) {
    if (IsQuizFileName(file))
        file.remove_suffix(kQuizFileExtension.size());
    std::string tag;
    while (!file.empty()) {
        // The length is in bytes, so a white space character of several bytes gives one '_' and
        // not several: "my deck.sqa" becomes "my_deck".
        if (const std::size_t space = LeadingSpaceLength(file)) {
            tag += '_';
            file.remove_prefix(space);
        } else {
            tag += file.front();
            file.remove_prefix(1);
        }
    }
    return tag;
}

bool AnkiLeavesOut(const ExportCard& card) {
    return card.question.empty();
}
