// Feeds arbitrary bytes to the card sanitiser of the packaged book. Whatever a card
// holds, its XHTML inside a page's paragraph must parse as XML, and hold only the kept
// inline elements, without attributes, rt and rp only inside ruby, and every ruby
// complete under the XHTML content model that book validators apply.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>

#include "builder/markup/card_markup.h"
#include "core/quiz_limits.h"

namespace {

void IgnoreParserMessages(void*, const char*, ...) {}

bool IsKept(std::string_view name) {
    for (std::string_view kept : {"b", "i", "u", "s", "em", "strong", "small", "mark", "sup", "sub",
                                  "br", "span", "ruby", "rt", "rp"}) {
        if (name == kept)
            return true;
    }
    return false;
}

bool IsWhiteSpace(const xmlChar* text) {
    return std::string_view(reinterpret_cast<const char*>(text)).find_first_not_of(" \t\r\n") ==
           std::string_view::npos;
}

// A ruby's children as B (base: text or a phrasing element), T (rt) and P (rp), matched
// against ( base* , ( rt+ | rp , ( rt , rp )+ ) )+; an rp holds text only.
void CheckRuby(xmlNodePtr ruby) {
    static const std::regex kCompleteRuby("(B*(T+|P(TP)+))+");
    std::string children;
    for (xmlNodePtr node = ruby->children; node != nullptr; node = node->next) {
        if (node->type == XML_TEXT_NODE) {
            if (!IsWhiteSpace(node->content))
                children += 'B';
            continue;
        }
        const std::string_view name = reinterpret_cast<const char*>(node->name);
        children += name == "rt" ? 'T' : name == "rp" ? 'P' : 'B';
        if (name == "rp") {
            for (xmlNodePtr inner = node->children; inner != nullptr; inner = inner->next) {
                if (inner->type != XML_TEXT_NODE)
                    std::abort();
            }
        }
    }
    if (!std::regex_match(children, kCompleteRuby))
        std::abort();
}

void CheckElements(xmlNodePtr parent) {
    const std::string_view parentName = reinterpret_cast<const char*>(parent->name);
    for (xmlNodePtr node = parent->children; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        const std::string_view name = reinterpret_cast<const char*>(node->name);
        if (!IsKept(name) || node->properties != nullptr ||
            ((name == "rt" || name == "rp") && parentName != "ruby"))
            std::abort();
        if (name == "ruby")
            CheckRuby(node);
        CheckElements(node);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    xmlSetGenericErrorFunc(nullptr, IgnoreParserMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A card text holds at most this much; longer inputs only reach libxml2's own limit
    // of 256 nested elements, which no card can.
    if (size > kMaxTextLength)
        return 0;
    const std::string_view card(reinterpret_cast<const char*>(data), size);
    std::string page = "<p xmlns=\"http://www.w3.org/1999/xhtml\">";
    page += CardXhtml(card);
    page += "</p>";
    xmlDocPtr document =
        xmlReadMemory(page.data(), static_cast<int>(page.size()), "card.xml", "UTF-8",
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (document == nullptr)
        std::abort();  // not well-formed
    CheckElements(xmlDocGetRootElement(document));
    xmlFreeDoc(document);
    return 0;
}
