#include "builder/exchange/text_deck_writer.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "builder/exchange/deck_format.h"
#include "core/utf8_validation.h"

namespace {

// The text with each guid (a field of 16 hex digits) written as G.
std::string WithoutGuids(const std::string& text) {
    return std::regex_replace(text, std::regex("\t[0-9a-f]{16}\t"), "\tG\t");
}

TEST(AnkiTextExportTest, FollowsTheRulesOfAnkisTextImport) {
    const struct {
        const char* name;
        std::string deckName;
        std::vector<ExportCard> cards;
        std::string deckLine;
        std::string notes;  // the file after its header lines, guids as G
        std::vector<std::string> reported;
    } rows[] = {
        {"a plain name",
         "French",
         {{"q", "a", "verbs.sqa", 3}},
         "#deck:French",
         "q\ta\tG\tverbs\n",
         {}},
        // Anki reads a header value that Rust parses as an i64 as a deck id: "2024" would be a
        // deck that no collection has, "1" the Default deck.
        {"a folder named by digits", "2024", {}, "#deck:2024 ", "", {}},
        {"the Default deck's id", "1", {}, "#deck:1 ", "", {}},
        {"a sign and digits", "-7", {}, "#deck:-7 ", "", {}},
        {"digits among other text stay a name", "2024 notes", {}, "#deck:2024 notes", "", {}},
        {"control characters would end the header line", "a\nb\rc\td", {}, "#deck:abcd", "", {}},
        {"a field that starts with # is quoted, as are tabs, quotes and line breaks",
         "d",
         {{"#1 first", "plain", "f.sqa", 3},
          {"tab\there", "say \"hi\"", "f.sqa", 5},
          {"line<br>break", "\"two\"\nlines", "f.sqa", 7}},
         "#deck:d",
         "\"#1 first\"\tplain\tG\tf\n"
         "\"tab\there\"\tsay &quot;hi&quot;\tG\tf\n"
         "line<br/>break\t\"&quot;two&quot;\nlines\"\tG\tf\n",
         {}},
        {"tags hold no white space of any kind",
         "d",
         {{"q1", "a", "two words.sqa", 3},
          {"q2", "a", "ideographic\xE3\x80\x80space.SQA", 3},
          {"q3", "a", "no-break\xC2\xA0space and\ttab.sqa", 3}},
         "#deck:d",
         "q1\ta\tG\ttwo_words\nq2\ta\tG\tideographic_space\n"
         "q3\ta\tG\tno-break_space_and_tab\n",
         {}},
        {"a card without question is left out and reported: Anki skips it",
         "d",
         {{"", "lost", "f.sqa", 9}, {"kept", "", "f.sqa", 11}},
         "#deck:d",
         "kept\t\tG\tf\n",
         {"f.sqa:9: card left out: Anki cannot import an empty question"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ExportText out = ExportCards(ExportFormat::kAnki, row.deckName, row.cards).value();
        // Columns by position: no #columns line, so every label is empty.
        EXPECT_EQ(WithoutGuids(out.text), "#separator:tab\n#html:true\n" + row.deckLine +
                                              "\n#if matches:update current\n#guid column:3\n"
                                              "#tags column:4\n" +
                                              row.notes);
        std::vector<std::string> reported;
        for (const ExportNote& note : out.notes)
            reported.push_back(note.file + ":" + std::to_string(note.line) + ": " + note.message);
        EXPECT_EQ(reported, row.reported);
        EXPECT_EQ(out.cards, static_cast<int>(row.cards.size() - row.reported.size()));
    }
}

std::vector<ExportCard> EdgeCards() {
    return {
        {"#1 <b>bold</b>", "say \"hi\"", "a b.sqa", 3},
        {"tab\there", "", "a b.sqa", 5},
        {"same", "one", "x.sqa", 3},
        {"same", "two", "x.sqa", 5},
        {"a < b & c", "ans  ", "x.sqa", 7},
        {"q\tone", "a\ttwo", "t.sqa", 3},
    };
}

using Notes = std::vector<std::string>;

Notes NotesOf(const ExportText& text) {
    Notes notes;
    for (const ExportNote& note : text.notes)
        notes.push_back(note.file + ":" + std::to_string(note.line) + ": " + note.message);
    return notes;
}

TEST(DeckExportTest, WritesEachFormat) {
    const struct {
        ExportFormat format;
        std::string text;
        int cards;
        Notes notes;
    } rows[] = {
        {ExportFormat::kAnki,
         "#separator:tab\n#html:true\n#deck:vocab\n#if matches:update current\n"
         "#guid column:3\n#tags column:4\n"
         "\"#1 <b>bold</b>\"\tsay &quot;hi&quot;\t1ce6c03fda2f0eda\ta_b\n"
         "\"tab\there\"\t\t716d267a8c1762b4\ta_b\n"
         "same\tone\t5fd5d87c151dc8ad\tx\n"
         "same\ttwo\t800601719373d40a\tx\n"
         "a &lt; b &amp; c\tans  \t0e89ea3e9cd203f6\tx\n"
         "\"q\tone\"\t\"a\ttwo\"\t54cdd60c61525713\tt\n",
         6,
         {}},
        {ExportFormat::kMnemosyne,
         "&#35;1 <b>bold</b>\tsay &quot;hi&quot;\nsame\tone\nsame\ttwo\na &lt; b &amp; c\tans\n"
         "q one\ta two\n",
         5,
         {"a b.sqa:5: card left out: Mnemosyne cannot import an empty question or answer",
          "x.sqa:7: space at the end of the answer dropped: Mnemosyne strips it",
          "t.sqa:3: tab written as a space: Mnemosyne splits its lines at tabs"}},
        {ExportFormat::kQuizlet,
         "#1 bold\tsay \"hi\"\ntab here\t\nsame\tone\nsame\ttwo\na < b & c\tans  \n"
         "q one\ta two\n",
         6,
         {"a b.sqa:3: markup removed: Quizlet shows it as typed",
          "a b.sqa:5: tab written as a space: Quizlet splits its lines at tabs",
          "t.sqa:3: tab written as a space: Quizlet splits its lines at tabs"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(ExportFormatName(row.format)));
        const ExportText out = ExportCards(row.format, "vocab", EdgeCards()).value();
        EXPECT_EQ(out.text, row.text);
        EXPECT_EQ(out.cards, row.cards);
        EXPECT_EQ(NotesOf(out), row.notes);
        EXPECT_EQ(FindInvalidUtf8(out.text).offset, std::string_view::npos);
    }
}

// Mnemosyne strips the white space at each line's end and fails the whole import on a line
// of one field: a card whose question or answer is empty once stripped is left out and
// listed, whatever white space made it empty.
TEST(DeckExportTest, MnemosyneLeavesOutACardWithASideOfWhiteSpaceOnly) {
    const struct {
        const char* question;
        const char* answer;
        bool kept;
    } rows[] = {
        {"q", "a", true},   {" q", "a", true}, {"", "a", false},     {"   ", "a", false},
        {"\t", "a", false}, {"q", "", false},  {"q", " \t ", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("[") + row.question + "] [" + row.answer + "]");
        const ExportText out =
            ExportCards(ExportFormat::kMnemosyne, "vocab", {{row.question, row.answer, "s.sqa", 3}})
                .value();
        EXPECT_EQ(out.cards, row.kept ? 1 : 0);
        EXPECT_EQ(out.text.empty(), !row.kept);
        EXPECT_EQ(NotesOf(out),
                  row.kept ? Notes{}
                           : Notes{"s.sqa:3: card left out: Mnemosyne cannot import an empty "
                                   "question or answer"});
    }
}

// What the book shows is what each program gets: typed markup that the book shows as text
// reaches Quizlet as text, typed Cloze syntax stays text, and a character that the book
// writes as U+FFFD is noted.
TEST(DeckExportTest, WritesWhatTheBookShows) {
    const std::vector<ExportCard> cards = {
        {"<img src=\"x.png\">", "<script>alert(1)</script>", "a.sqa", 3},
        {"{{c1::Paris}} typed", "<b>bold</b>&amp;", "a.sqa", 5},
        {"bell\x07", "x", "a.sqa", 7},
    };
    const struct {
        ExportFormat format;
        std::vector<std::string> lines;  // the card lines, without the headers
        Notes notes;
    } rows[] = {
        {ExportFormat::kQuizlet,
         {"<img src=\"x.png\">\t<script>alert(1)</script>", "{{c1::Paris}} typed\tbold&",
          "bell\xEF\xBF\xBD\tx"},
         {"a.sqa:5: markup removed: Quizlet shows it as typed",
          "a.sqa:7: control character or byte that is not UTF-8 written as U+FFFD, as the book "
          "shows it"}},
        {ExportFormat::kMnemosyne,
         {"&lt;img src=&quot;x.png&quot;&gt;\t&lt;script&gt;alert(1)&lt;/script&gt;",
          "{{c1&#58;&#58;Paris}} typed\t<b>bold</b>&amp;", "bell\xEF\xBF\xBD\tx"},
         {"a.sqa:7: control character or byte that is not UTF-8 written as U+FFFD, as the book "
          "shows it"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(ExportFormatName(row.format)));
        const ExportText out = ExportCards(row.format, "deck", cards).value();
        std::vector<std::string> lines;
        for (std::size_t at = 0; at < out.text.size();) {
            const std::size_t end = out.text.find('\n', at);
            lines.push_back(out.text.substr(at, end - at));
            at = end + 1;
        }
        EXPECT_EQ(lines, row.lines);
        EXPECT_EQ(NotesOf(out), row.notes);
    }
    const std::string anki = ExportCards(ExportFormat::kAnki, "deck", cards).value().text;
    EXPECT_NE(anki.find("\n{{c1&#58;&#58;Paris}} typed\t"), std::string::npos) << anki;
}

// The tag is the quiz file's name without its extension, matched as the listing matches
// quiz files.
TEST(DeckExportTest, AnkiTagIsTheQuizFileNameWithoutItsExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"a b.sqa", "a_b"},
        {"B_utf8.SQA", "B_utf8"},
        {"notes.sqa.txt", "notes.sqa.txt"},
    };
    for (const auto& [file, tag] : cases) {
        const std::string text =
            ExportCards(ExportFormat::kAnki, "deck", {{"q", "a", file, 3}}).value().text;
        const std::string line = text.substr(text.rfind('\n', text.size() - 2) + 1);
        EXPECT_EQ(line.substr(line.rfind('\t') + 1), std::string(tag) + "\n") << file;
    }
}

}  // namespace
