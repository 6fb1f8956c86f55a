// Which legacy code page a file was written in, when the one in force reads it badly: a
// French file written on a Western desktop, checked under a Japanese locale, shows
// "d駛euner" for "déjeuner" and only a few bytes that are not valid at all.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How badly a UTF-8 text reads: each U+FFFD, each character of a private or control range,
// and each place where two letters of one word belong to different scripts.
std::size_t GarbleScore(std::string_view utf8);

// The common code page (an iconv name, such as "CP1252") that reads `text` far better than
// `inForce` does, where `inForce` leaves bytes undecoded and the other decodes every byte;
// empty when there is none.
std::string BetterCodePage(std::string_view text, std::string_view inForce);

// The SQA_CODEPAGE value that selects an iconv code page name: "1252" for "CP1252".
std::string CodePageSetting(std::string_view codePage);
