// Feeds the import's deck reader arbitrary bytes, arbitrary delimited text made of the
// pieces its formats are built from, and (a first byte of 0xF0 or more) the bytes of an
// Anki package. Whatever the deck holds, each quiz file made of it must be lines of valid
// UTF-8 of at most 255 bytes each, within the quiz file's limits.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "builder/exchange/anki/apkg_reader.h"
#include "builder/exchange/import_command.h"
#include "builder/exchange/text_deck_reader.h"
#include "core/quiz_limits.h"
#include "core/utf8_validation.h"

namespace {

// Delimited text: each input byte picks one piece.
std::string DelimitedText(std::string_view data) {
    // With 32 pieces, each is picked by exactly 8 of the 256 byte values. Keep the array size
    // equal to the number of entries: a larger size would pad it with empty pieces. Changing the
    // order or the count changes what existing corpus inputs mean.
    constexpr std::array<std::string_view, 32> kPieces = {"\t",
                                                          "\n",
                                                          "\r\n",
                                                          "\r",
                                                          "\"",
                                                          "\"\"",
                                                          "#",
                                                          ":",
                                                          ";",
                                                          ",",
                                                          "a",
                                                          "\xC3\xA9",
                                                          "\xE3\x81\x82",
                                                          "<b>",
                                                          "</b>",
                                                          "<br>",
                                                          "<div>",
                                                          "<script>",
                                                          "</script>",
                                                          "<!--",
                                                          "-->",
                                                          "&amp;",
                                                          "&#10;",
                                                          "&#x1F600;",
                                                          "[sound:x]",
                                                          "{{c1::",
                                                          "{{c2::",
                                                          "::",
                                                          "}}",
                                                          "#separator:",
                                                          "#deck column:1\n",
                                                          "#html:false\n"};
    std::string text;
    // For example, byte 0x21 is 33, and 33 % 32 = 1 picks the line feed, while 0xFF gives 31, the
    // last piece.
    for (const char byte : data)
        text += kPieces[static_cast<unsigned char>(byte) % kPieces.size()];
    return text;
}

// Aborts unless the text keeps the quiz file's line rules; an empty text passes because the loop
// never runs.
void CheckQuizText(std::string_view text) {
    if (text.size() > kMaxQuizFileBytes)
        std::abort();
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            std::abort();  // every line ends with a line feed
        // The line feed is left out, so the length limit counts only the line's own bytes. For
        // "ab\ncd\n" the lines start at 0 and 3, and the loop ends when the position reaches 6,
        // the size.
        const std::string_view line = text.substr(at, end - at);
        if (line.size() > kMaxLineBytes || line.find('\r') != std::string_view::npos ||
            line.find('\0') != std::string_view::npos ||
            FindInvalidUtf8(line).offset != std::string_view::npos)
            std::abort();
        at = end + 1;
    }
}

// Checks the cards first, then the quiz text made from them together with the title, so a bad
// title is caught as well.
void CheckCards(const std::vector<DeckCard>& cards, std::string_view title) {
    if (cards.size() > static_cast<std::size_t>(kMaxCards))
        std::abort();
    for (const DeckCard& card : cards) {
        // This has to be tested on the card itself: once written out, a line feed inside a
        // question or answer could look like an ordinary line end, and CheckQuizText would accept
        // the extra line.
        if (card.question.find('\n') != std::string::npos ||
            card.answer.find('\n') != std::string::npos)
            std::abort();
    }
    CheckQuizText(QuizTextOfDeck(title, cards));
}

}  // namespace

// The first byte only chooses the route and is not part of the deck. The package test comes before
// the parity test, so 0xF1 means a package although it is odd; below 0xF0, even values pass the
// bytes on raw and odd ones build delimited text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Without a first byte there is no route to choose, and size - 1 below would wrap around.
    if (size == 0)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] >= 0xF0) {
        const PackageRead package = ReadDeckPackageBytes(bytes);
        // Refusing a malformed package is a normal result, but a refusal without a reason counts
        // as a failure.
        if (!package) {
            if (package.reason().empty())
                std::abort();
            return 0;
        }
        // The decks are checked one at a time, so the card and file size limits apply to each
        // deck, not to the package as a whole.
        for (const PackageDeck& deck : package.value().decks)
            CheckCards(deck.cards, deck.name);
        return 0;
    }
    const std::string input = data[0] % 2 == 0 ? std::string(bytes) : DelimitedText(bytes);
    // The view over the input string must stay valid while the deck is read, which is why the text
    // is kept in a named variable.
    const DeckRead read = ReadDeck(input);
    if (!read) {
        if (read.reason().empty())
            std::abort();
        return 0;
    }
    CheckCards(read.value().cards, read.value().deckName);
    return 0;
}
