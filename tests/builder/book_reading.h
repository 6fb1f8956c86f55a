// Reading the builder's books back in tests: the entries of a packaged book, and the
// link targets of an XML file, with libzip and libxml2.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ArchiveEntry {
    std::string name;
    std::string bytes;
    int method = -1;  // ZIP compression method
};

// Every entry in archive order; empty when the archive cannot be read.
std::vector<ArchiveEntry> ReadArchive(const std::string& path);

// True when `bytes` parse as an XML document (no network, no DTD loading).
bool IsWellFormedXml(const std::string& bytes);

// The values of every href, src and full-path attribute of the XML in `bytes`.
std::vector<std::string> LinkTargets(const std::string& bytes);

// "%23" -> '#' and the like; the fragment ('#' and after) dropped first.
std::string FileOfLink(const std::string& link);
