// Every file one create writes, made in memory before anything touches the disk.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "builder/write/write_status.h"

// The folder of the EPUB book tree, in the source folder.
inline constexpr std::string_view kTreeFolder = "epub";

struct OutputFile {
    std::string name;  // relative to its root, '/'-separated: "e_x.sqa", "OEBPS/page0001.xhtml"
    std::string bytes;
};

struct OutputSet {
    // In the source folder, each replacing its file whole: the merged quiz file, the
    // browser page and the packaged book.
    std::vector<OutputFile> files;
    // The EPUB book tree, relative to the source folder's "epub" folder, parents first.
    std::vector<OutputFile> tree;
};
