// What one create will write, decided before anything is written.
#pragma once

#include <string>

#include "builder/book_metadata.h"
#include "builder/source_merge.h"

struct OutputPlan {
    std::string folder;        // absolute, with "." and ".." resolved: where the outputs go
    std::string outputName;    // UTF-8: every output is named after it
    std::string passwordLine;  // legacy code page; empty when the quiz has no password
    BookMetadata book;
    MergeLimits limits;  // what the merge could not take, told after "Created."
};
