/*
 * Splits a header line by byte position and sets two global conversion flags from its kind mark.
 */
#include "core/quiz_header.h"

#include <cstring>

#include "core/text_convert.h"

QuizHeader ReadQuizHeader(const char* line) {
    const std::string_view text(line, std::strlen(line));
    QuizHeader header;
    header.questionFirst = text.starts_with("QA");
    if (text.size() >= 3) {
        header.kindMark = text[2];
    }
    if (text.size() > 4) {
        // A view into `line`, valid only while that buffer is unchanged.
        header.title = text.substr(4);
    }
    // '*' sets the flags to 0 and 0, 'U' to 0 and 1, anything else to 1 and 0.
    g_convertAnsi = (header.kindMark == kScrambledMark || header.kindMark == kUtf8Mark) ? 0 : 1;
    g_repairUtf8 = header.kindMark == kUtf8Mark ? 1 : 0;
    return header;
}
