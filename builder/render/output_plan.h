// What one create will write, decided before anything is written.
#pragma once

#include <string>

#include <vector>

#include "builder/render/book_metadata.h"
#include "builder/render/quiz_parts.h"

struct OutputPlan {
    std::string folder;           // absolute, with "." and ".." resolved: where the outputs go
    std::string outputName;       // UTF-8: every output is named after it
    std::string passwordLine;     // legacy code page; empty when the quiz has no password
    BookMetadata book;            // the title: the quizzes' own where they share one
    std::vector<QuizPart> parts;  // the merged quiz files, for the book's contents
};
