// What one create will write, decided before anything is written.
#pragma once

#include <string>

#include "builder/render/book_metadata.h"

struct OutputPlan {
    std::string folder;        // absolute, with "." and ".." resolved: where the outputs go
    std::string outputName;    // UTF-8: every output is named after it
    std::string passwordLine;  // legacy code page; empty when the quiz has no password
    BookMetadata book;
};
