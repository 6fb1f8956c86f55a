// Anki packages for tests: a zip of the entries given, as Anki's packages are.
#pragma once

#include <string>
#include <utility>
#include <vector>

using PackageEntries = std::vector<std::pair<std::string, std::string>>;

// Writes a zip of `entries` (name, bytes) to `path`, over any file there, and returns it.
std::string WritePackageFile(const PackageEntries& entries, const std::string& path);
