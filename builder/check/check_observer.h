// Turns what the merge meets into findings an author can act on: one per place in a file,
// with the line an editor jumps to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "builder/pipeline/card_origin_observer.h"
#include "builder/pipeline/source_merge.h"
#include "core/card_store.h"
#include "core/quiz_limits.h"

struct Finding {
    std::string file;      // the entry's name in the folder; empty for the folder itself
    std::size_t line = 0;  // 1-based; 0 for the folder itself
    std::string message;
};

// Where each card came from is told by the CardOriginObserver it is (OriginOf), on the
// line count that its findings use.
class CheckObserver : public CardOriginObserver {
  public:
    // `cards`: the store that the merge fills while this observer listens.
    explicit CheckObserver(const CardStore& cards);

    void OnListed(const SourceList& sources) override;
    void OnEntryLeftOut(const platform::DirectoryEntry& entry, LeftOutReason reason) override;
    void OnSourceStart(const std::string& path) override;
    void OnSourceRead(std::string_view text, const QuizStart& start) override;
    void OnSourceLeftOut(LeftOutReason reason) override;
    void OnLine(const LineRead& line) override;
    void OnTextEnd(std::size_t position) override;
    void OnCardLimit(std::size_t position) override;

    void Add(std::string file, std::size_t line, std::string message);

    std::vector<Finding>& findings() { return findings_; }
    int quizFiles() const { return quizFiles_; }
    // The HashQuestion of each complete card's question, slot by slot.
    const std::vector<std::uint64_t>& questionHashes() const { return questionHashes_; }
    const std::string& firstBeyondSourceTable() const { return firstBeyondSourceTable_; }
    int beyondSourceTable() const { return beyondSourceTable_; }

  private:
    // The file being merged.
    struct Source {
        std::string_view text;  // the file's bytes, as the merge read them
        bool utf8 = false;
        bool questionFirst = false;
        bool empty = false;
        bool lineEndsAreLoneCarriageReturns = false;
        bool sawCardLine = false;
        bool undecodable = false;  // some bytes of the file are not valid in its encoding
        // Marked for the legacy code page, yet every byte is UTF-8 and some are not ASCII:
        // saved by a modern editor, and garbled if read as marked. Cleared once told.
        bool readsAsUtf8 = false;
        std::string utf8Header;      // the header that marks it UTF-8, when readsAsUtf8
        bool toldUtf8Fix = false;    // the fix for bytes that are not UTF-8 is told once a file
        bool sawCard = false;        // a complete card was read from the file
        bool toldBlankLine = false;  // a blank line between cards is told once a file
        // The common code page that reads the file far better than the one in force; cleared
        // once told.
        std::string betterCodePage;
        bool inSplitLine = false;       // the last line read stopped at the length limit
        bool pieceOfSplitLine = false;  // the line read is one of the pieces of a longer one
        bool hasPendingLine = false;    // a first card line waits for its partner
        std::size_t pendingLine = 0;
        std::size_t pendingLength = 0;
        // The byte at `offset`; past the end the NUL bytes that end every text.
        char ByteAt(std::size_t offset) const { return offset < text.size() ? text[offset] : '\0'; }
    };

    const std::string& fileName() const { return fileNames().back(); }
    void AddHere(std::size_t line, std::string message) {
        Add(fileName(), line, std::move(message));
    }
    void CheckHeader(const QuizStart& start);
    void CheckEncodingMark(const LineRead& line, const TextPlace& place);
    void CheckTab(const LineRead& line, const TextPlace& place);
    void CheckLineEnd(const LineRead& line, const TextPlace& place);
    void CheckCardText(const LineRead& line, const TextPlace& place);
    void CheckInvalidBytes(const LineRead& line, const TextPlace& place);
    void PairLine(const LineRead& line, std::size_t lineNumber);

    // The merged quiz file a create of this folder writes: the one scrambled file that is
    // expected among the sources.
    std::string mergedQuizName_;
    const CardStore& cards_;
    std::vector<std::uint64_t> questionHashes_;
    std::vector<Finding> findings_;
    int quizFiles_ = 0;
    std::string firstBeyondSourceTable_;
    int beyondSourceTable_ = 0;
    bool cardLimitReported_ = false;
    Source source_;
};
