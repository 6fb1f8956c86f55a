/*
 * Decodes by fixed byte positions; a short line leaves later fields at their defaults.
 */
#include "core/quiz_header.h"

#include <cstring>

QuizHeader ReadQuizHeader(const char* line) {
    const std::string_view text(line, std::strlen(line));
    QuizHeader header;
    header.questionFirst = text.starts_with("QA");
    if (text.size() >= 3) {
        header.kindMark = text[2];
    }
    // Byte 3 is skipped: "QA* Birds" gives "Birds", a view into `line`, which must outlive it.
    if (text.size() > 4) {
        header.title = text.substr(4);
    }
    header.conversion = header.kindMark == kScrambledMark ? LineConversion::kNone
                        : header.kindMark == kUtf8Mark    ? LineConversion::kRepairUtf8
                                                          : LineConversion::kFromAnsi;
    return header;
}
