/*
 * Works on the path as text: the folder text is made absolute and normalized, and its last
 * component becomes the output name, which CheckOutputName then tests byte by byte.
 */
#include "builder/pipeline/source_folder.h"

#include "builder/common/message_text.h"
#include "builder/common/path_name.h"
#include "core/utf8_validation.h"

std::string ResolveFolder(std::string_view startDirectory, std::string_view folderText) {
    std::string path(folderText);
    // With an empty start directory a relative text stays relative.
    if (!folderText.starts_with('/') && !startDirectory.empty())
        path = std::string(startDirectory) + "/" + path;
    std::string normal = LexicallyNormalPath(path);
    return normal.empty() ? std::string(".") : normal;
}

std::string OutputNameFromFolder(std::string_view startDirectory, std::string_view folderText) {
    // An empty text is caught first, since ResolveFolder would turn it into the start directory
    // and so give that directory's name.
    return folderText.empty() ? std::string()
                              : LastPathName(ResolveFolder(startDirectory, folderText));
}

Result<> CheckOutputName(std::string_view name) {
    // The scan below ends at the first invalid byte, so whichever problem comes first in the name
    // is the one told.
    const std::size_t invalid = FindInvalidUtf8(name).offset;
    for (std::size_t i = 0; i < name.size() && i < invalid; ++i) {
        const char byte = name[i];
        if (byte == '\n' || byte == '\r') {
            return Result<>::Refused("The folder name holds a line break (" + ShownByte(byte) +
                                     "): the merged quiz file's header line cannot hold it.");
        }
        // Where char is signed, bytes from 0x80 up are negative; without the cast every accented
        // letter would count as a control character.
        if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F) {
            return Result<>::Refused("The folder name holds the control character " +
                                     ShownByte(byte) + ": the EPUB files cannot hold it.");
        }
    }
    if (invalid != std::string_view::npos) {
        return Result<>::Refused("The folder name is not valid UTF-8 (the byte " +
                                 ShownByte(name[invalid]) + "): the EPUB files cannot hold it.");
    }
    return Result<>::Made();
}
