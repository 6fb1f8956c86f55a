/*
 * Finds spoken names by linear search in two fixed tables, one keyed by a button's caption and one
 * by control id. A miss gives an empty string, which the caller takes as having no name to set.
 */
#include "viewer/window/spoken_names.h"

#include <array>
#include <string_view>
#include <utility>

#include "viewer/control_ids.h"

namespace viewer::resources {

namespace {

// Captions must match exactly, including case. A new caption in the dialog template or the drill
// needs a row here, and the array size must grow with it.
constexpr std::array<std::pair<std::u16string_view, std::string_view>, 12> kButtonNames = {{
    {u">", "Next card"},
    {u"<", "Previous card"},
    {u">>", "Next section"},
    {u"<<", "Previous section"},
    {u"→", "Jump to section"},
    {u"HINT", "Hint"},
    {u"QA", "Question first"},
    {u"AQ", "Answer first"},
    {u"N", "In order"},
    {u"R10", "Shuffled in tens"},
    {u"R40", "Shuffled in forties"},
    {u"RALL", "All shuffled"},
}};

constexpr std::array<std::pair<int, std::string_view>, 4> kLineNames = {{
    {kLine1, "Last question"},
    {kLine2, "Last answer"},
    {kLine3, "Next question"},
    {kStatusLine, "Position"},
}};

QString FromLatin1(std::string_view name) {
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

QString SpokenNameForButtonText(const QString& text) {
    // A view of the string's own UTF-16 buffer, valid while text lives, so the comparisons need no
    // copy.
    const std::u16string_view shown(reinterpret_cast<const char16_t*>(text.utf16()),
                                    static_cast<std::size_t>(text.size()));
    for (const auto& [buttonText, name] : kButtonNames) {
        if (buttonText == shown) {
            return FromLatin1(name);
        }
    }
    return {};
}

QString SpokenNameForLine(int controlId) {
    for (const auto& [id, name] : kLineNames) {
        if (id == controlId) {
            return FromLatin1(name);
        }
    }
    return {};
}

}  // namespace viewer::resources
