/*
 * Reads, writes and lists files for tests without changing a byte. Reading and writing report
 * failure by exception, while the lookups treat a path they can't examine as absent.
 */
#include "tests/support/file_bytes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // One check covers both steps, as writing to a stream that failed to open fails too.
    if (!file.good())
        throw std::runtime_error("cannot write " + path);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file.good())
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool PathExists(const std::string& path) {
    std::error_code ignored;
    // Looks at the link itself, so a link whose target is gone still counts as existing.
    return fs::exists(fs::symlink_status(path, ignored));
}

void MakeFolders(const std::string& path) {
    fs::create_directories(path);
}

std::vector<std::string> FilesBelow(const std::string& root) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // A file deeper than a path can name is left out, not an exception.
        std::error_code tooDeep;
        if (entry.is_regular_file(tooDeep))
            files.push_back(entry.path().lexically_relative(root).string());
    }
    // Directory iteration has no fixed order; sorting makes lists comparable.
    std::sort(files.begin(), files.end());
    return files;
}
