/*
 * Rewrites a text file by reading all of it into memory, converting it and writing it back to the
 * same path. The write comes last, so a failed read leaves the file as it was.
 */
#include "text_normaliser.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string_view>

#include "code_page.h"
#include "file_output.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return false;
    bytes.clear();
    char chunk[65536];
    std::size_t read = 0;
    while ((read = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
        bytes.append(chunk, read);
    // fread returns 0 both at the end of the file and on an error; ferror tells the two apart.
    return !std::ferror(file.get());
}

}  // namespace

std::int32_t StripCarriageReturns(char* buffer, std::int32_t length) {
    if (length <= 0)
        return 0;
    // In place: the kept bytes never overtake the byte being looked at, and the test
    // looks at the byte after it, which is still the input's.
    std::int32_t kept = 0;
    // For "a\r\r\n" (4 bytes) only the second CR goes, leaving "a\r\n" and returning 3. A CR in
    // the last position stays, as no byte after it may be looked at.
    for (std::int32_t i = 0; i < length; ++i) {
        if (buffer[i] == '\r' && i < length - 1 && buffer[i + 1] == '\n')
            continue;
        buffer[kept++] = buffer[i];
    }
    return kept;
}

WriteStatus NormaliseTextFile(const std::string& path) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        return FileFailure("read", path, errno);
    const std::size_t textLength = std::string_view(bytes.c_str()).size();
    std::string utf8;
    platform::ConvertAnsiToUtf8(std::string_view(bytes.data(), textLength), utf8);
    const std::int32_t length =
        StripCarriageReturns(utf8.data(), static_cast<std::int32_t>(utf8.size()));
    return WriteWholeFile(path, std::string_view(utf8.data(), static_cast<std::size_t>(length)));
}
