#include "builder/pipeline/folder_languages.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "builder/common/ascii_text.h"
#include "builder/common/message_text.h"
#include "builder/common/path_name.h"
#include "platform/careful_file.h"
#include "platform/folder_bounds.h"

namespace {

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr const char* kSettings = "the settings are \"questions\" and \"answers\"";

}  // namespace

// Checks the subtags one by one and copies each in its usual case, so "zh_hant_tw" becomes
// "zh-Hant-TW". Only the form is checked: a well-formed tag that names no real language passes.
std::string LanguageTag(std::string_view tag) {
    if (tag.empty() || tag.size() > kMaxLanguageTagBytes)
        return {};
    std::string canonical;
    std::size_t index = 0;
    // The bound is <= so that a separator at the end leaves one more, empty subtag to refuse: for
    // "en-" the last round starts at 3, which is the size. Otherwise end + 1 passes the size and
    // ends the loop.
    for (std::size_t start = 0; start <= tag.size(); ++index) {
        std::size_t end = tag.find_first_of("-_", start);
        if (end == std::string_view::npos)
            end = tag.size();
        const std::string_view subtag = tag.substr(start, end - start);
        if (subtag.empty() || subtag.size() > 8)
            return {};
        bool letters = true;
        for (const char c : subtag) {
            if (!IsLetter(c) && !IsDigit(c))
                return {};
            letters = letters && IsLetter(c);
        }
        // The language comes first: two or three letters (the longer forms that the syntax
        // allows name no language in use, and "French" is no tag).
        if (index == 0 && (!letters || subtag.size() < 2 || subtag.size() > 3))
            return {};
        if (index > 0)
            canonical += '-';
        for (std::size_t i = 0; i < subtag.size(); ++i) {
            char c = AsciiLower(subtag[i]);
            // A script ("Hant") is written with a capital, a region ("GB", "419") in capitals.
            if (index > 0 && subtag.size() == 4 && letters && i == 0)
                c = AsciiUpper(c);
            if (index > 0 && subtag.size() == 2 && letters)
                c = AsciiUpper(c);
            canonical += c;
        }
        start = end + 1;
    }
    return canonical;
}

LanguageDeclaration ParseLanguageDeclaration(std::string_view text) {
    LanguageDeclaration declaration;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    // 0 stands for "not set yet"; no line can have that number, since they are counted from 1.
    std::size_t questionsLine = 0;
    std::size_t answersLine = 0;
    std::size_t lineNumber = 0;
    // The count goes up in the loop header, so lines left by `continue` are counted too and the
    // numbers told match an editor's.
    for (std::size_t start = 0; start < text.size(); ++lineNumber) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        line = WithoutBlanksAround(line);
        const std::size_t number = lineNumber + 1;
        if (line.empty() || line.front() == '#')
            continue;
        const auto problem = [&](std::string message) {
            declaration.problems.push_back({number, std::move(message)});
        };
        const std::size_t separator = line.find_first_of(":=");
        // The first of either sign separates, so "answers := en" has the value "= en", which
        // LanguageTag refuses.
        if (separator == std::string_view::npos) {
            problem(QuotedExcerpt(line) +
                    " is no setting: write \"questions: fr\" or "
                    "\"answers: en\", one to a line");
            continue;
        }
        const std::string key = AsciiLowered(WithoutBlanksAround(line.substr(0, separator)));
        const std::string_view value = WithoutBlanksAround(line.substr(separator + 1));
        const bool questions = key == "questions" || key == "question";
        if (!questions && key != "answers" && key != "answer") {
            problem("unknown setting " + QuotedExcerpt(key) + ": " + kSettings);
            continue;
        }
        std::string& tag = questions ? declaration.questions : declaration.answers;
        std::size_t& setAt = questions ? questionsLine : answersLine;
        const char* side = questions ? "questions" : "answers";
        if (setAt != 0) {
            problem(std::string("the ") + side + "' language is set again: line " +
                    std::to_string(setAt) + " holds, this line is passed over");
            continue;
        }
        std::string canonical = LanguageTag(value);
        if (canonical.empty()) {
            problem(QuotedExcerpt(value) +
                    " is not a language tag (BCP 47) such as \"fr\", \"en-GB\" or \"ja\": "
                    "the " +
                    side + "' language is not set");
            continue;
        }
        // Only a valid tag gets here. After a refused value `setAt` is still 0, so "questions:
        // french" followed by "questions: fr" ends with "fr".
        tag = std::move(canonical);
        setAt = number;
    }
    return declaration;
}

LanguageDeclaration ReadLanguageDeclaration(const std::string& folder) {
    LanguageDeclaration declaration;
    const std::string path = JoinPath(folder, std::string(kLanguagesFileName));
    const auto refuse = [&declaration](std::string message) {
        declaration.problems.push_back({0, std::move(message)});
        return declaration;
    };
    struct stat entry {};
    // lstat looks at the entry itself, so a link to nothing is not mistaken for a folder without a
    // settings file.
    if (lstat(path.c_str(), &entry) != 0)
        return errno == ENOENT ? declaration : refuse("cannot be looked at: it is not read");
    // Folders come from strangers: a link may lead to any file of the user's.
    if (S_ISLNK(entry.st_mode) && !platform::LeadsInsideFolder(path, platform::RealPath(folder)))
        return refuse("link to a file outside the folder: it is not read");
    // stat follows a link, so the kind told is that of its target.
    struct stat target {};
    if (stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode))
        return refuse(std::string(EntryKindName(target.st_mode)) + ", not a file: it is not read");
    std::string reason;
    const platform::OwnedFile file = platform::OpenRegularFileForReading(path, reason);
    if (!file)
        return refuse(reason + ": it is not read");
    // One byte more than the limit is asked for: 4096 bytes read still pass, while 4097 show that
    // the file is too long.
    std::string text(kMaxLanguagesFileBytes + 1, '\0');
    const std::size_t length = std::fread(text.data(), 1, text.size(), file.get());
    // fread gives a short count at the end of the file and on an error alike; ferror tells them
    // apart, so a half-read file is not parsed.
    if (std::ferror(file.get()))
        return refuse("cannot be read: it is not read");
    if (length > kMaxLanguagesFileBytes) {
        return refuse("over the limit of " + std::to_string(kMaxLanguagesFileBytes) +
                      " bytes for a settings file: it is not read");
    }
    text.resize(length);
    return ParseLanguageDeclaration(text);
}
