// Every file one create writes, made in memory before anything touches the disk.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "builder/write_status.h"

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

// Puts every output of `outputs` into `sourceFolder`. The only step of a create that
// writes to the disk.
//
// Every output is written whole before any is put in place: each file beside the one it
// replaces, the tree into a fresh folder beside the earlier one. A create killed at any
// moment leaves each output as it was or as it is now, whole; one that fails leaves every
// earlier output as it was. Afterwards the tree holds this create's files and the files of
// the earlier tree that the builder does not write (an author's own notes), and no page
// of an earlier, larger create. Each output keeps the permissions and owner of the one it
// replaces.
WriteStatus WriteOutputs(const std::string& sourceFolder, const OutputSet& outputs);
