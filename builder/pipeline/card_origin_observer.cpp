/*
 * Follows a merge source by source and records, per card slot, the file and lines the card came
 * from. A card is two lines: the number of the first waits in pendingLine_ until the second
 * arrives with the slot.
 */
#include "builder/pipeline/card_origin_observer.h"

#include "builder/common/path_name.h"

void CardOriginObserver::OnSourceStart(const std::string& path) {
    fileNames_.push_back(LastPathComponent(path));
    // Until OnSourceRead makes a counter for the new text, OnLine passes over its lines.
    counter_.reset();
}

void CardOriginObserver::OnSourceRead(std::string_view text, const QuizStart& start) {
    counter_.emplace(text.data(), start.headerStart);
    questionFirst_ = start.header.questionFirst;
}

void CardOriginObserver::OnLine(const LineRead& line) {
    if (counter_ && (line.role == LineRole::kCardFirst || line.role == LineRole::kCardSecond))
        NoteCardLine(line, counter_->At(line.start).line);
}

void CardOriginObserver::NoteCardLine(const LineRead& line, std::size_t lineNumber) {
    if (line.role == LineRole::kCardFirst) {
        pendingLine_ = lineNumber;
        return;
    }
    if (line.role != LineRole::kCardSecond || line.slot < 0)
        return;
    const auto slot = static_cast<std::size_t>(line.slot);
    // Slots skipped by the growth keep a default Origin, with file -1.
    if (origins_.size() <= slot)
        origins_.resize(slot + 1);
    origins_[slot] = {static_cast<int>(fileNames_.size()) - 1, pendingLine_,
                      questionFirst_ ? pendingLine_ : lineNumber};
}

CardOriginObserver::Origin CardOriginObserver::OriginOf(int slot) const {
    return slot >= 0 && static_cast<std::size_t>(slot) < origins_.size()
               ? origins_[static_cast<std::size_t>(slot)]
               : Origin{};
}
