// Files as bytes, for tests. A file that cannot be written or read throws, so that the
// test fails where the fixture broke rather than on a later, puzzling comparison.
#pragma once

#include <string>
#include <string_view>
#include <vector>

void WriteBytes(const std::string& path, std::string_view bytes);
std::string ReadBytes(const std::string& path);
bool PathExists(const std::string& path);
void MakeFolders(const std::string& path);

// Paths of every regular file below `root`, relative to it, sorted.
std::vector<std::string> FilesBelow(const std::string& root);
