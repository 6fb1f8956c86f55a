// The packaged book `<output name>.epub`: the drill of the EPUB tree as one EPUB 3 file
// that reading systems and stores accept. It holds a contents page that is also the
// navigation document (sections of ten, each linking to its first page), one page per
// drill position with the texts of the tree's card pages, an NCX for older readers, and
// the package document. File names inside are fixed, so the output name stands only in
// titles, never in a link.
#pragma once

#include <string>
#include <vector>

#include "builder/archive/zip_writer.h"
#include "builder/render/book_metadata.h"
#include "builder/render/book_model.h"

// Every entry of the package, "mimetype" first.
std::vector<ZipEntry> EpubPackageEntries(const BookModel& model, const BookMetadata& book);

// The package's bytes, or why the archive cannot be made.
Result<std::string> EpubPackage(const BookModel& model, const BookMetadata& book);
