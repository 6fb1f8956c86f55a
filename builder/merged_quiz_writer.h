// The merged quiz file: every card of g_cardStore, question first, scrambled after its
// header line, as "e_" + output name + ".sqa" in the source folder.
#pragma once

#include <cstddef>
#include <string>

#include "builder/write_status.h"
#include "core/quiz_limits.h"

// The text of the merged quiz file as it is built, NUL-terminated.
extern char g_mergedText[kFileBufferBytes];

// The longest name the merged quiz file and the EPUB pages can be named after.
inline constexpr std::size_t kMaxOutputNameBytes = 243;
// The longest password line a quiz file can hold.
inline constexpr std::size_t kMaxPasswordBytes = 255;

// The password line's text: the plan leaves it empty while the option is off.
const char* PasswordLineText(const char* password);

// Bytes of the merged text for the first `cards` cards of the store.
std::size_t MergedTextLength(const char* outputName, const char* password, int cards);

// How many of the store's cards a merged quiz file can hold and still be read whole.
int CardsThatFitMergedQuiz(const char* outputName, const char* password);

// Builds the text in g_mergedText, scrambles it and writes it into `sourceFolder`,
// replacing an earlier merged quiz file only once the new one is complete. `outputName`
// (UTF-8) and `password` (legacy code page) are written as they are.
WriteStatus WriteMergedQuiz(const std::string& sourceFolder, const char* outputName,
                            const char* password);
