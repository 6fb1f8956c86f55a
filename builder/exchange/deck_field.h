// One field of another flash-card program's deck, as the text of a card of ours.
#pragma once

#include <string>
#include <string_view>

// The field as a card text. With `html` (the decks' usual form): the kept inline elements
// stay, without their attributes; <br> and line breaks become <br>; a <div>, <p> or <li>
// that follows text starts a new line (<br>), as it does on those programs' cards; every
// other tag is removed, with the content of <script> and <style>, and so are comments and
// [sound:...] references; character references become characters. Without `html`, only
// line breaks change. The result is one line, and may be longer than a card text holds.
std::string DeckFieldToCardText(std::string_view field, bool html);

// The card text with its markup taken away, for a program that shows markup as typed:
// every tag is removed (<br> becomes a space) and character references become characters.
// A '<' or '&' that starts no tag or reference stays.
std::string CardTextWithoutMarkup(std::string_view text);
