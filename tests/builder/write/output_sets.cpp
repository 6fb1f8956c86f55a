/*
 * Builds a small, predictable output set whose contents carry the caller's mark, except for the
 * mimetype entry, which is the same in every set.
 */
#include "tests/builder/write/output_sets.h"

#include <cstdio>

OutputSet SetOf(int pages, const std::string& mark) {
    OutputSet outputs;
    outputs.files = {
        {"e_set.sqa", "quiz " + mark}, {"set.html", "page " + mark}, {"set.epub", "book " + mark}};
    outputs.tree = {{"mimetype", "application/epub+zip\n"},
                    {"META-INF/container.xml", "container " + mark},
                    {"OEBPS/set.html", "contents " + mark}};
    // Pages count from 1 with four-digit padding: two pages give set_0001.html and set_0002.html.
    for (int page = 1; page <= pages; ++page) {
        char name[32];
        std::snprintf(name, sizeof name, "OEBPS/set_%04d.html", page);
        outputs.tree.push_back({name, "card page " + std::to_string(page) + " " + mark});
    }
    outputs.tree.push_back({"OEBPS/set.opf", "package " + mark});
    return outputs;
}
