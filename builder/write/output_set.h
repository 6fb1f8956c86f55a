// Every file one create writes, made in memory before anything touches the disk.
#pragma once

#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "builder/common/result.h"

// The folder of the EPUB book tree, in the source folder.
inline constexpr std::string_view kTreeFolder = "epub";

// An output's bytes made on another thread, or why they could not be made.
struct LaterBytes {
    Result<> status = Result<>::Made();
    std::string bytes;
};

struct OutputFile {
    std::string name;  // relative to its root, '/'-separated: "e_x.sqa", "OEBPS/page0001.xhtml"
    std::string bytes;
    // When valid, the bytes are still being made while the outputs that are ready are
    // written: `bytes` is unused, and the write stage waits for these when it comes to
    // this file.
    std::shared_future<LaterBytes> later;
};

// The bytes of `file`, waiting for them when another thread still makes them; nullptr
// with `status` set when they could not be made.
inline const std::string* BytesOf(const OutputFile& file, Result<>& status) {
    if (!file.later.valid())
        return &file.bytes;
    const LaterBytes& later = file.later.get();
    status = later.status;
    return later.status.made() ? &later.bytes : nullptr;
}

struct OutputSet {
    // In the source folder, each replacing its file whole: the merged quiz file, the
    // browser page and the packaged book.
    std::vector<OutputFile> files;
    // The EPUB book tree, relative to the source folder's "epub" folder, parents first.
    std::vector<OutputFile> tree;
};
