/*
 * One table of name forms serves both directions. UnfinishedName joins a form's two ends around
 * the process id and the attempt, and OwnerOfUnfinished strips them again to recover the kind and
 * the writer. The attempt is checked for digits but not returned.
 */
#include "builder/write/unfinished_names.h"

#include <unistd.h>

#include <algorithm>

namespace {

struct NameForm {
    UnfinishedKind kind;
    std::string_view prefix;
    std::string_view suffix;
};

// Every UnfinishedKind needs a row here: UnfinishedName dereferences its search result unchecked.
constexpr NameForm kForms[] = {
    {UnfinishedKind::kFile, ".zandel-unfinished-", ".tmp"},
    {UnfinishedKind::kTree, ".zandel-unfinished-", ".tree"},
    {UnfinishedKind::kEarlierTree, ".zandel-earlier-", ".tree"},
};

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string UnfinishedName(UnfinishedKind kind, int attempt) {
    const NameForm& form = *std::find_if(std::begin(kForms), std::end(kForms),
                                         [kind](const NameForm& f) { return f.kind == kind; });
    return std::string(form.prefix) + std::to_string(getpid()) + "-" + std::to_string(attempt) +
           std::string(form.suffix);
}

std::optional<UnfinishedOwner> OwnerOfUnfinished(std::string_view name) {
    for (const NameForm& form : kForms) {
        if (!name.starts_with(form.prefix) || !name.ends_with(form.suffix) ||
            name.size() < form.prefix.size() + form.suffix.size())
            continue;
        // ".zandel-unfinished-412-3.tmp" leaves "412-3" between the ends, so the writer is 412.
        std::string_view middle = name.substr(form.prefix.size());
        middle.remove_suffix(form.suffix.size());
        const std::size_t dash = middle.find('-');
        if (dash == std::string_view::npos)
            return std::nullopt;
        const std::string_view process = middle.substr(0, dash);
        // Nine digits at most keep the value below 2^31, so std::stol cannot throw. A second dash,
        // as in "412-3-1", fails the digit test.
        if (process.size() > 9 || !AllDigits(process) || !AllDigits(middle.substr(dash + 1)))
            return std::nullopt;
        return UnfinishedOwner{form.kind, static_cast<pid_t>(std::stol(std::string(process)))};
    }
    return std::nullopt;
}
