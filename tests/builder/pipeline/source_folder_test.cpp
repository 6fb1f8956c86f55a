/*
 * Checks two steps on the folder's name, both on plain strings without touching the disk.
 * OutputNameFromFolder resolves the folder text against a start directory and returns the last
 * component, or an empty string when none is left. CheckOutputName then accepts such a name or
 * returns the reason why the output files cannot hold it.
 */
#include "builder/pipeline/source_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(OutputNameFromFolderTest, IsTheLastComponentOfTheResolvedFolder) {
    // Relative rows resolve from here: "." gives quiz, ".." gives author, and "set1/.." steps in
    // and out again, back to quiz.
    const std::string start = "/home/author/quiz";
    const std::string here = "quiz";
    const std::string parent = "author";
    const struct {
        std::string folder;
        std::string name;
    } cases[] = {
        {"/quiz/set1", "set1"},
        {"/quiz/set1/", "set1"},
        {"/quiz/set1///", "set1"},
        {"/quiz/./set1/.", "set1"},
        {"/quiz/set1/..", "quiz"},
        {"/quiz/set1/../set2", "set2"},
        {"set1", "set1"},
        {"set1/", "set1"},
        {".", here},
        {"./", here},
        {"..", parent},
        {"set1/..", here},
        {"a\\b", "a\\b"},
        {"/Q&A", "Q&A"},
        {"/.. b", ".. b"},
        {"/...", "..."},
        // Nothing to name the outputs after.
        {"/", ""},
        {"//", ""},
        {"/..", ""},
        {"/quiz/..", ""},
        {"", ""},
    };
    // Only a whole component "." or ".." is resolved, so "/.. b" and "/..." keep their names, and
    // a backslash is an ordinary character.
    for (const auto& row : cases)
        EXPECT_EQ(OutputNameFromFolder(start, row.folder), row.name) << row.folder;
}

TEST(CheckOutputNameTest, NamesTheFirstByteTheOutputsCannotHold) {
    const auto lineBreak = [](const char* shown) {
        return "The folder name holds a line break (" + std::string(shown) +
               "): the merged quiz file's header line cannot hold it.";
    };
    const auto control = [](const char* shown) {
        return "The folder name holds the control character " + std::string(shown) +
               ": the EPUB files cannot hold it.";
    };
    const auto notUtf8 = [](const char* shown) {
        return "The folder name is not valid UTF-8 (the byte " + std::string(shown) +
               "): the EPUB files cannot hold it.";
    };
    // Some literals are split because a hex escape swallows every hex digit after it: "\x01b"
    // would be one escape, not the byte 0x01 and the letter b. For a malformed sequence the
    // refusal shows its first byte, so the surrogate ED A0 80 is reported as \xED.
    const struct {
        std::string name;
        std::string refusal;  // empty: the name is taken
    } cases[] = {
        {"set1", ""},
        {"Q&A \xC3\x9C"
         "bung",
         ""},
        {"C# basics", ""},
        {"\xF0\x9F\x98\x80 \xE6\x97\xA5\xE6\x9C\xAC", ""},
        {"a\nb", lineBreak("\\x0A")},
        {"a\rb", lineBreak("\\x0D")},
        {"a\x01"
         "b",
         control("\\x01")},
        {"a\x1F"
         "b",
         control("\\x1F")},
        {"a\tb", control("\\x09")},
        {"a\x7F"
         "b",
         control("\\x7F")},
        {"\xFF", notUtf8("\\xFF")},
        {"caf\xE9", notUtf8("\\xE9")},
        {"\xC0\xAF", notUtf8("\\xC0")},          // overlong '/'
        {"a\xED\xA0\x80", notUtf8("\\xED")},     // a surrogate
        {"\xF4\x90\x80\x80", notUtf8("\\xF4")},  // above U+10FFFF
        {"\xE6\x97", notUtf8("\\xE6")},          // cut short
        // The first byte in the way is the one shown.
        {"\xFF\n", notUtf8("\\xFF")},
        {"\x01\n", control("\\x01")},
    };
    // An accepted name has an empty reason, so one comparison covers both outcomes.
    for (const auto& row : cases)
        EXPECT_EQ(CheckOutputName(row.name).reason(), row.refusal) << row.name;
}

}  // namespace
