#include "builder/pipeline/card_origin_observer.h"

void CardOriginObserver::OnSourceStart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    fileNames_.push_back(slash == std::string::npos ? path : path.substr(slash + 1));
    counter_.reset();
}

void CardOriginObserver::OnSourceRead(std::string_view text, const QuizStart& start) {
    counter_.emplace(text.data(), start.headerStart);
}

void CardOriginObserver::OnLine(const LineRead& line) {
    if (!counter_ || (line.role != LineRole::kCardFirst && line.role != LineRole::kCardSecond))
        return;
    const std::size_t lineNumber = counter_->At(line.start).line;
    if (line.role == LineRole::kCardFirst) {
        pendingLine_ = lineNumber;
        return;
    }
    if (line.slot < 0)
        return;
    const auto slot = static_cast<std::size_t>(line.slot);
    if (origins_.size() <= slot)
        origins_.resize(slot + 1);
    origins_[slot] = {static_cast<int>(fileNames_.size()) - 1, pendingLine_};
}

CardOriginObserver::Origin CardOriginObserver::OriginOf(int slot) const {
    return slot >= 0 && static_cast<std::size_t>(slot) < origins_.size()
               ? origins_[static_cast<std::size_t>(slot)]
               : Origin{};
}
