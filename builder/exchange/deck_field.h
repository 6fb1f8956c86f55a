// One field of another flash-card program's deck, as the text of a card of ours.
#pragma once

#include <string>
#include <string_view>

struct FieldText {
    std::string text;
    // A <script>, <style> or comment that was never closed, which took the rest of the
    // field with it: its name ("<script>", "<style>", "comment"), or empty.
    std::string unclosed;
    std::size_t media = 0;  // images, sounds and videos removed
};

// The field as a card text. With `html` (the decks' usual form): the kept inline elements
// stay, without their attributes; <br> and line breaks become <br>; a <div>, <p> or <li>
// that follows text starts a new line (<br>), as it does on those programs' cards; every
// other tag is removed, with the content of <script> and <style>, and so are comments and
// [sound:...] references; character references become characters, but a '<' that would
// open a kept element with what follows, or a '&' that would start a reference, stays
// "&lt;" or "&amp;", so that the card shows it as text, as the deck did. Without `html`,
// the field is text as typed: line breaks become <br>, and such a '<' or '&' is written
// "&lt;" or "&amp;". The result is one line, and may be longer than a card
// text holds. Time in proportion to the field, whatever it holds.
FieldText DeckFieldToCardText(std::string_view field, bool html);

// The card text with its markup taken away, for a program that shows markup as typed:
// every tag is removed (<br> becomes a space) and character references become characters.
// A '<' or '&' that starts no tag or reference stays.
std::string CardTextWithoutMarkup(std::string_view text);
