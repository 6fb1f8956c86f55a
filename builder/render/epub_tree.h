// The EPUB book tree of the merged cards: "mimetype", "META-INF/container.xml", and in
// OEBPS/ the contents page, one card page per drill position, the NCX, the OPF and the
// page template. Every file is UTF-8 with bare line feeds and no byte order mark. The
// output name (UTF-8) is escaped wherever it stands inside markup; card texts are written
// as stored, since authors use markup in cards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "builder/render/book_model.h"
#include "builder/write/output_set.h"

// Every file of the tree, relative to its "epub" folder, parents first.
std::vector<OutputFile> EpubTree(const BookModel& model);

// The names of EpubTree's files for `cards` cards under `outputName`, without making a
// model or a page: what a check needs to tell which entries of an earlier tree clash.
std::vector<std::string> EpubTreeNames(std::string_view outputName, int cards);
