// Notes of another flash-card program made into the cards of one quiz file: Cloze notes
// expanded, fields made card texts, and every card that is changed or left out on the way
// reported by its line (or, in a package, its note's number).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct DeckCard {
    std::string question;  // UTF-8, one line, at most kMaxTextLength bytes
    std::string answer;
    std::size_t line = 0;  // 1-based line of the file where its note starts
};

struct DeckLoss {
    std::size_t line = 0;
    std::string message;
};

// The cards of one deck of a file that holds several: one quiz file each.
struct ImportedDeck {
    std::string name;
    std::vector<DeckCard> cards;
    std::vector<DeckLoss> losses;
};

// What a quiz file cannot hold and the import drops or adds for a whole deck, counted for
// one line each after the import's first line.
struct DeckDrops {
    std::size_t notesWithTags = 0;
    std::size_t media = 0;                // images, sounds and videos
    std::size_t notesWithMoreFields = 0;  // with text in a field beyond the second
    std::size_t reverseCards = 0;
    // Notes skipped, by what they are ("of the note type \"X\""), with their count.
    std::vector<std::pair<std::string, std::size_t>> skippedKinds;

    void Add(const DeckDrops& other);
};

// Bytes that a field is read up to; the rest of a longer field is cut before its markup is
// read, so that no field costs more than this much work.
inline constexpr std::size_t kMaxDeckFieldBytes = 16384;
// Fields of a note (or a record of a text deck) that are looked at; the rest are not read,
// with a line, so that a note of millions of empty fields costs no more than its bytes.
inline constexpr std::size_t kMaxNoteFields = 1000;
// Cards left out (empty, or past the quiz file's size) listed one by one; after that many
// the reading stops, with a line that says so, so that a deck of cards that are all left
// out costs no more than a full one.
inline constexpr std::size_t kMaxCardsLeftOut = 6001;

// Whether deletions typed in a note's first field make Cloze cards: in a note of a Cloze
// note type, or where the deck does not say what kind its notes are.
enum class ClozeSyntax { kExpanded, kAsTyped };

class DeckCardBuilder {
  public:
    DeckCardBuilder(std::vector<DeckCard>& cards, std::vector<DeckLoss>& losses, DeckDrops& drops);

    // One note: a Cloze note (its first field holds deletions, and `cloze` expands them)
    // gives one card per number, with the second field as extra text on the back; any
    // other one card. Fields longer than kMaxDeckFieldBytes are cut first.
    void AddNote(std::size_t line, std::string question, std::string answer, bool html,
                 ClozeSyntax cloze = ClozeSyntax::kExpanded);
    // One card of two fields, without Cloze expansion (a reverse card).
    void AddPlainCard(std::size_t line, std::string question, std::string answer, bool html);
    // Reports a loss by line that leaves no card out (a text cut, a quote never closed).
    void Lose(std::size_t line, std::string message);
    // Reports that the fields of a note after kMaxNoteFields were not read.
    void LoseFieldsPastLimit(std::size_t line);
    // Reports a card left out, counting it toward kMaxCardsLeftOut.
    void LeaveOut(std::size_t line, std::string message);

    // True once no further card is taken: the card limit is reached, or kMaxCardsLeftOut
    // cards were left out. Readers stop reading then.
    bool Full() const { return full_; }

  private:
    struct Converted {
        std::string text;
        bool whole = true;
        std::size_t media = 0;  // images and sounds removed from it
    };
    Converted Convert(std::size_t line, std::string_view field, std::string_view name,
                      bool wasWhole, bool html);
    void AddCard(std::size_t line, Converted question, Converted answer);

    std::vector<DeckCard>& cards_;
    std::vector<DeckLoss>& losses_;
    DeckDrops& drops_;
    std::size_t quizBytes_;
    std::size_t leftOut_ = 0;
    bool full_ = false;
};
