/*
 * Reads archives with libzip and XML with libxml2, so that tests can inspect what the builder
 * wrote. IsWellFormedXml and LinkTargets share Parse, which returns an owning document or null;
 * LinkTargets then walks the tree from its root. FileOfLink turns a collected link into the file
 * name it points to.
 */
#include "tests/builder/book_reading.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <cstdlib>
#include <memory>

namespace {

struct DocumentFree {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentFree>;

// No recovery option is passed, so libxml2 gives null for malformed input, which is what
// IsWellFormedXml tests for.
Document Parse(const std::string& bytes) {
    return Document(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "file.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

void CollectLinks(xmlNode* node, std::vector<std::string>& links) {
    for (; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        for (xmlAttr* attribute = node->properties; attribute != nullptr;
             attribute = attribute->next) {
            // libxml2 keeps the local name here, without a prefix, so xlink:href counts as href.
            const std::string name = reinterpret_cast<const char*>(attribute->name);
            if (name != "href" && name != "src" && name != "full-path")
                continue;
            // Returns a new string that has to be freed with xmlFree, or null, which is recorded
            // as "".
            xmlChar* value = xmlNodeListGetString(node->doc, attribute->children, 1);
            links.emplace_back(value != nullptr ? reinterpret_cast<const char*>(value) : "");
            xmlFree(value);
        }
        // The loop covers siblings and the recursion covers children, so links come out in
        // document order.
        CollectLinks(node->children, links);
    }
}

}  // namespace

std::vector<ArchiveEntry> ReadArchive(const std::string& path) {
    std::vector<ArchiveEntry> entries;
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr)
        return entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t status;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &status);
        // The name belongs to the archive and is copied before that is closed; the bytes get their
        // full size up front for zip_fread.
        ArchiveEntry entry{status.name, std::string(status.size, '\0'), status.comp_method};
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (file != nullptr) {
            zip_fread(file, entry.bytes.data(), entry.bytes.size());
            zip_fclose(file);
        }
        entries.push_back(std::move(entry));
    }
    zip_discard(archive);
    return entries;
}

bool IsWellFormedXml(const std::string& bytes) {
    return Parse(bytes) != nullptr;
}

std::vector<std::string> LinkTargets(const std::string& bytes) {
    std::vector<std::string> links;
    if (const Document document = Parse(bytes))
        CollectLinks(xmlDocGetRootElement(document.get()), links);
    return links;
}

std::string FileOfLink(const std::string& link) {
    // Cut before decoding, so that an encoded '#' survives: "a%23b.xml#c" becomes "a%23b.xml",
    // then "a#b.xml".
    const std::string file = link.substr(0, link.find('#'));
    std::string decoded;
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (file[i] == '%' && i + 2 < file.size()) {
            decoded += static_cast<char>(std::strtol(file.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            decoded += file[i];
        }
    }
    return decoded;
}
