/*
 * A folder's settings file names the languages of its questions and answers, and these tests take
 * that in three layers. LanguageTag puts a single tag in its usual case or refuses it,
 * ParseLanguageDeclaration reads the text line by line, and ReadLanguageDeclaration decides
 * whether the file may be read at all. Bad input does not end in a failure: the side stays empty,
 * and a problem may be reported with its line number, or with 0 when it concerns the whole file.
 */
#include "builder/pipeline/folder_languages.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/builder/builder_test_support.h"

namespace {

// Joins the problems into one string, a line for each, so that a single comparison checks their
// number, order, line numbers and wording. No problems give an empty string.
std::string ProblemsOf(const LanguageDeclaration& declaration) {
    std::string all;
    for (const LanguageDeclaration::Problem& problem : declaration.problems)
        all += std::to_string(problem.line) + ": " + problem.message + "\n";
    return all;
}

TEST(LanguageTag, WellFormedTagsInTheirUsualCaseAndNothingElse) {
    // An empty second value means the tag is refused. Case depends on the subtag: in zh-hant-tw
    // the four-letter script becomes Hant and the two-letter region TW. A subtag has at most 8
    // characters in BCP 47, so oxendict is as long as one may be.
    const std::pair<const char*, const char*> cases[] = {
        {"fr", "fr"},
        {"EN-gb", "en-GB"},
        {"en_GB", "en-GB"},  // a locale's spelling
        {"zh-hant-tw", "zh-Hant-TW"},
        {"es-419", "es-419"},
        {"de-CH-1996", "de-CH-1996"},
        {"yue", "yue"},
        {"", ""},
        {"f", ""},
        {"12", ""},
        {"fr-", ""},
        {"-fr", ""},
        {"fr--FR", ""},
        {"fr FR", ""},
        {"fr-toolongsubtag", ""},
        {"fr\n", ""},
        {"\"fr\"", ""},
        {"ja-<script>", ""},
        {"en-GB-oxendict-with-many-more-subtags", ""},  // over 35 bytes
    };
    for (const auto& [tag, expected] : cases)
        EXPECT_EQ(LanguageTag(tag), expected) << tag;
}

TEST(LanguageDeclaration, EachLineIsTakenOrToldAtItsLine) {
    const struct {
        const char* name;
        std::string text;
        std::string questions;
        std::string answers;
        std::string problems;
    } cases[] = {
        {"both sides", "questions: fr\nanswers: en\n", "fr", "en", ""},
        {"= for :, spaces, CR LF, a byte order mark, comments and blank lines",
         "\xEF\xBB\xBF# French to English\r\n\r\n  Questions = fr-FR  \r\nANSWERS:en\r\n", "fr-FR",
         "en", ""},
        {"one side only", "answers: ja", "", "ja", ""},
        {"the singular names the same side", "question: de\nanswer: en", "de", "en", ""},
        {"an empty file declares nothing", "", "", "", ""},
        {"a bad tag leaves its side unset", "questions: French\nanswers: en\n", "", "en",
         "1: \"French\" is not a language tag (BCP 47) such as \"fr\", \"en-GB\" or \"ja\": the "
         "questions' language is not set\n"},
        {"an unknown setting", "question: fr\nlanguage: en\n", "fr", "",
         "2: unknown setting \"language\": the settings are \"questions\" and \"answers\"\n"},
        {"a line that is no setting", "fr\n", "", "",
         "1: \"fr\" is no setting: write \"questions: fr\" or \"answers: en\", one to a line\n"},
        {"a side set twice keeps the first", "answers: en\nanswers: de\n", "", "en",
         "2: the answers' language is set again: line 1 holds, this line is passed over\n"},
        {"a control character shows on one line", "questions: fr\x1B[2J\n", "", "",
         "1: \"fr\\x1B[2J\" is not a language tag (BCP 47) such as \"fr\", \"en-GB\" or \"ja\": "
         "the questions' language is not set\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const LanguageDeclaration declaration = ParseLanguageDeclaration(row.text);
        EXPECT_EQ(declaration.questions, row.questions);
        EXPECT_EQ(declaration.answers, row.answers);
        EXPECT_EQ(ProblemsOf(declaration), row.problems);
    }
}

// The settings file comes with a stranger's folder: only a small regular file of the folder
// is read, and a link out of it is not followed.
TEST(LanguageDeclaration, OnlyASmallFileOfTheFolderIsRead) {
    ScratchFolder scratch;
    // It lies beside the folder "set" made below, not in it, so a link to it leads out of the
    // folder.
    const std::string secret = scratch / "secret.txt";
    WriteBytes(secret, "questions: fr\n");
    const struct {
        const char* name;
        // Gets the full path of the settings file and puts something there, or nothing. The lambda
        // with the named pipe may use ASSERT_EQ because it returns void; a failure there leaves
        // only the lambda. Opening such a pipe to read would normally block until a writer came,
        // so a reader that waits would hang this test.
        std::function<void(const std::string& file)> make;
        std::string questions;
        std::string problems;
    } cases[] = {
        {"no file", [](const std::string&) {}, "", ""},
        {"a file", [](const std::string& file) { WriteBytes(file, "questions: fr\n"); }, "fr", ""},
        {"a file of the limit",
         [](const std::string& file) {
             std::string text = "questions: fr\n";
             // The padding is blank lines, which declare nothing and bring no problem, so size
             // alone separates this row from the next: at the limit the file is read, one byte
             // more and it is not.
             text.resize(kMaxLanguagesFileBytes, '\n');
             WriteBytes(file, text);
         },
         "fr", ""},
        {"one byte more",
         [](const std::string& file) {
             std::string text = "questions: fr\n";
             text.resize(kMaxLanguagesFileBytes + 1, '\n');
             WriteBytes(file, text);
         },
         "", "0: over the limit of 4096 bytes for a settings file: it is not read\n"},
        {"a link inside the folder",
         [](const std::string& file) {
             // The target lies in the same folder, so following this link brings no problem.
             WriteBytes(file + ".real", "answers: en\n");
             std::filesystem::create_symlink(file + ".real", file);
         },
         "", ""},
        {"a link out of the folder",
         [&secret](const std::string& file) { std::filesystem::create_symlink(secret, file); }, "",
         "0: link to a file outside the folder: it is not read\n"},
        {"a named pipe, which is never waited for",
         [](const std::string& file) { ASSERT_EQ(mkfifo(file.c_str(), 0644), 0); }, "",
         "0: a named pipe, not a file: it is not read\n"},
        {"a folder", [](const std::string& file) { MakeFolders(file); }, "",
         "0: a folder, not a file: it is not read\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const std::string folder = scratch / "set";
        // Clears what the row before left, be it a pipe, a link or a folder, which would stand in
        // the way of the next. remove_all deletes a link itself and not its target, so secret.txt
        // stays.
        std::filesystem::remove_all(folder);
        MakeFolders(folder);
        row.make(folder + "/" + std::string(kLanguagesFileName));
        const LanguageDeclaration declaration = ReadLanguageDeclaration(folder);
        EXPECT_EQ(declaration.questions, row.questions);
        EXPECT_EQ(ProblemsOf(declaration), row.problems);
    }
}

}  // namespace
