/*
 * Gives ExportCards lists of cards and compares the complete text it writes, the number of cards
 * in it and the notes on what was changed or left out. One table goes through the rules for Anki's
 * header lines, quoting and tags; another sends the same EdgeCards through the Anki, Mnemosyne and
 * Quizlet formats, where their rules part. The first table masks the guids with WithoutGuids,
 * while the second spells them out, so a change in how guids are made shows up in the second
 * alone.
 */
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
    // The tabs on both sides are part of the match, so hex digits inside a longer text are left
    // alone, and they are put back so that the columns still line up.
    return std::regex_replace(text, std::regex("\t[0-9a-f]{16}\t"), "\tG\t");
}

TEST(AnkiTextExportTest, FollowsTheRulesOfAnkisTextImport) {
    const struct {
        const char* name;
        std::string deckName;
        std::vector<ExportCard> cards;
        // A name that is all digits, with or without a sign, is expected with a space after it:
        // Rust's integer parsing takes no white space, so "2024 " is read as a name.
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
        // Holds in this table because its only notes are about cards left out. A note on a text
        // that was merely changed would not lower the count.
        EXPECT_EQ(out.cards, static_cast<int>(row.cards.size() - row.reported.size()));
    }
}

// Each card is there for a rule: a leading "#" with markup and quotes, a tab beside an empty
// answer, one question with two answers, bare "<" and "&" with spaces at the end, and tabs in both
// texts. The files and lines matter as well, since the notes quote them and the tags come from the
// file names.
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
        // The guids are fixed values, so they must come out the same on each run; a guid that
        // changed would make Anki add a second note instead of updating the first. The two cards
        // asking "same" need different guids, or one would overwrite the other on import.
        std::string text;
        // Cards written, not cards given: Mnemosyne has 5 of the 6 because the one with the empty
        // answer is left out, while Anki and Quizlet keep it.
        int cards;
        // In the order of the cards. A card gets one note per kind of change: the last one has a
        // tab in both its question and its answer but is reported once.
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
         "#1 <b>bold</b>\tsay &quot;hi&quot;\nsame\tone\nsame\ttwo\na &lt; b &amp; c\tans\n"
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

// The tag is the quiz file's name without its extension, matched as the listing matches
// quiz files.
TEST(DeckExportTest, AnkiTagIsTheQuizFileNameWithoutItsExtension) {
    // The extension is dropped in any case of its letters, but only at the very end:
    // "notes.sqa.txt" does not end in it and stays whole.
    const std::pair<const char*, const char*> cases[] = {
        {"a b.sqa", "a_b"},
        {"B_utf8.SQA", "B_utf8"},
        {"notes.sqa.txt", "notes.sqa.txt"},
    };
    for (const auto& [file, tag] : cases) {
        const std::string text =
            ExportCards(ExportFormat::kAnki, "deck", {{"q", "a", file, 3}}).value().text;
        // The text ends in a line feed, so the search starts one character before it; from the
        // very end it would find that one and leave an empty line. The + 1 steps past the line
        // feed that is found.
        const std::string line = text.substr(text.rfind('\n', text.size() - 2) + 1);
        // The tags are the last column, so the tag is what follows the last tab, with the line
        // feed still attached.
        EXPECT_EQ(line.substr(line.rfind('\t') + 1), std::string(tag) + "\n") << file;
    }
}

}  // namespace
