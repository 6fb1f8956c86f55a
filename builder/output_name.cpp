/*
 * Derives the output name from a folder text and checks whether it can be used. The path work is
 * purely textual: the disk is not consulted, so links are not followed and a folder need not
 * exist. A folder text is joined to the start directory, normalized, and cut down to its last
 * component.
 */
#include "builder/output_name.h"

#include <vector>

#include "builder/message_text.h"
#include "core/utf8_validation.h"

std::string LexicallyNormalPath(std::string_view path) {
    const bool absolute = path.starts_with('/');
    std::vector<std::string_view> components;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view component = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (component.empty() || component == ".")
            continue;
        // A ".." with nothing left to take away is kept in a relative path and dropped in an
        // absolute one: "a/../../b" gives "../b", while "/../b" gives "/b".
        if (component == ".." && !components.empty() && components.back() != "..") {
            components.pop_back();
        } else if (component != ".." || !absolute) {
            components.push_back(component);
        }
    }
    std::string normal = absolute ? "/" : "";
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i > 0)
            normal += '/';
        normal += components[i];
    }
    return normal;
}

std::string LastPathName(std::string_view normalPath) {
    const std::size_t slash = normalPath.rfind('/');
    const std::string_view last =
        slash == std::string_view::npos ? normalPath : normalPath.substr(slash + 1);
    return last == "." || last == ".." ? std::string() : std::string(last);
}

std::string ResolveFolder(std::string_view startDirectory, std::string_view folderText) {
    std::string path(folderText);
    if (!folderText.starts_with('/') && !startDirectory.empty())
        path = std::string(startDirectory) + "/" + path;
    std::string normal = LexicallyNormalPath(path);
    return normal.empty() ? std::string(".") : normal;
}

std::string OutputNameFromFolder(std::string_view startDirectory, std::string_view folderText) {
    // The empty text is caught here because ResolveFolder would turn it into the start directory,
    // whose name would then be returned.
    return folderText.empty() ? std::string()
                              : LastPathName(ResolveFolder(startDirectory, folderText));
}

std::string MergedQuizName(std::string_view outputName) {
    return "e_" + std::string(outputName) + ".sqa";
}

std::string OutputNameRefusal(std::string_view name) {
    const std::size_t invalid = FindInvalidUtf8(name).offset;
    // The scan ends at the first invalid byte, so the refusal names whichever obstacle comes
    // first. For a valid name, `invalid` is npos and the whole name is scanned.
    for (std::size_t i = 0; i < name.size() && i < invalid; ++i) {
        const char byte = name[i];
        if (byte == '\n' || byte == '\r') {
            return "The folder name holds a line break (" + ShownByte(byte) +
                   "): the merged quiz file's header line cannot hold it.";
        }
        if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F) {
            return "The folder name holds the control character " + ShownByte(byte) +
                   ": the EPUB files cannot hold it.";
        }
    }
    if (invalid != std::string_view::npos) {
        return "The folder name is not valid UTF-8 (the byte " + ShownByte(name[invalid]) +
               "): the EPUB files cannot hold it.";
    }
    return {};
}
