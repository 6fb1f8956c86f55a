// The merged quiz file: every card of the store, question first, scrambled after its
// header line, as "e_" + output name + ".sqa" in the source folder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/card_store.h"

// The longest name the merged quiz file and the EPUB pages can be named after.
inline constexpr std::size_t kMaxOutputNameBytes = 243;
// The longest password line a quiz file can hold.
inline constexpr std::size_t kMaxPasswordBytes = 255;

// "e_" + `outputName` + ".sqa".
std::string MergedQuizFileName(std::string_view outputName);

// Bytes of the merged quiz file that holds the first `cards` cards of `store`, under the
// header of `outputName` and the password line `passwordLine` (empty for none).
std::size_t MergedTextLength(const CardStore& store, std::string_view outputName,
                             std::string_view passwordLine, int cards);

// How many of the store's cards a merged quiz file can hold and still be read whole.
int CardsThatFitMergedQuiz(const CardStore& store, std::string_view outputName,
                           std::string_view passwordLine);

// The merged quiz file's bytes: "QA* " + `outputName` (UTF-8) and `passwordLine` (legacy
// code page) as they are, then every card of `store`, all of it after the header line
// scrambled. The plan of a create has made sure that they fit what the viewer reads.
std::string MergedQuizBytes(const CardStore& store, std::string_view outputName,
                            std::string_view passwordLine);
