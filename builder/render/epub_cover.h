// The packaged book's cover: an SVG picture with the quiz's title and its number of cards,
// which reading apps show on their shelves.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The title broken into the lines the cover shows: at word boundaries where it can, inside
// a word (at a character boundary) where a word is wider than a line, at most
// kCoverTitleLines lines, the last one ending in "…" when the title does not fit.
inline constexpr std::size_t kCoverTitleLines = 5;
std::vector<std::string> CoverTitleLines(std::string_view title);

// "1 card", "25 cards".
std::string CoverCardCount(std::size_t cards);

// The cover image, `language` as the book's. Every text is escaped.
std::string CoverSvg(std::string_view title, std::size_t cards, std::string_view language);
