// Where each card of a merge came from: its source file's name and its lines there.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "builder/pipeline/line_counter.h"
#include "builder/pipeline/source_merge.h"

class CardOriginObserver : public MergeObserver {
  public:
    struct Origin {
        int file = -1;                 // index into fileNames()
        std::size_t line = 0;          // the card's first line
        std::size_t questionLine = 0;  // the line its question came from
    };

    void OnSourceStart(const std::string& path) override;
    void OnSourceRead(std::string_view text, const QuizStart& start) override;
    void OnLine(const LineRead& line) override;

    const std::vector<std::string>& fileNames() const { return fileNames_; }
    // The origin of the card in `slot`; a default Origin for a slot no card filled.
    Origin OriginOf(int slot) const;

  protected:
    // The lines of the file being merged, counted once for this observer and for one
    // that looks at every line; only between OnSourceRead and the next OnSourceStart.
    LineCounter& lineCounter() { return *counter_; }
    // For an observer that overrides OnLine: the card line `line`, at `lineNumber`.
    void NoteCardLine(const LineRead& line, std::size_t lineNumber);

  private:
    std::vector<std::string> fileNames_;
    std::optional<LineCounter> counter_;
    bool questionFirst_ = true;
    std::size_t pendingLine_ = 0;  // the first line of the pair being read
    std::vector<Origin> origins_;
};
