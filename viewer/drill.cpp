/*
 * Keeps a cursor in a table of card rows and turns button presses into cursor moves or reorderings
 * of that table. The handlers, except ShowHint, end in ShowCards, which rebuilds the window's
 * texts from the state and sends them to the controls. The cursor counts passed cards, so it runs
 * from 0 to the card count inclusive. StartDrill has to come before the first display, since an
 * unfilled table points each position at row 0.
 */
#include "viewer/drill.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <utility>

#include "core/text_convert.h"
#include "platform/crt_random.h"

namespace {

std::u16string Display(const char* utf8) {
    return Utf8ToDisplay(utf8);
}

const char* PromptSide(const Drill& drill, int row) {
    return drill.state.qaMode == 1 ? drill.cards.questions[row] : drill.cards.answers[row];
}

const char* HiddenSide(const Drill& drill, int row) {
    return drill.state.qaMode == 1 ? drill.cards.answers[row] : drill.cards.questions[row];
}

int CardCount(const Drill& drill) {
    // The clamp keeps loops and lookups inside order, which has kMaxCards places, whatever count
    // the store reports.
    return std::clamp(drill.cards.count, 0, kMaxCards);
}

void SetFileOrder(Drill& drill) {
    const int count = CardCount(drill);
    for (int position = 0; position < count; ++position) {
        drill.state.order[position] = position;
    }
}

}  // namespace

void StartDrill(Drill& drill) {
    SetFileOrder(drill);
    drill.state.cursor = 0;
}

void ShowCards(Drill& drill, DrillWindow& window) {
    DrillState& state = drill.state;
    const int count = CardCount(drill);
    // A redraw withdraws the hint, so the next one starts again at four units.
    state.hintLength = 0;

    window.m_line1.clear();
    window.m_line2.clear();
    if (state.cursor > 0) {
        // The card just passed shows both sides: at cursor 1 the upper lines hold position 0, and
        // the third line prompts with position 1.
        const int row = state.order[state.cursor - 1];
        window.m_line1 = Display(PromptSide(drill, row));
        window.m_line2 = Display(HiddenSide(drill, row));
    }
    window.m_line3.clear();
    if (state.cursor < count) {
        window.m_line3 = Display(PromptSide(drill, state.order[state.cursor]));
    }

    char status[32];
    std::snprintf(status, sizeof status, "SEC: %03d NO. %04d", state.cursor / kSectionSize + 1,
                  state.cursor + 1);
    window.m_status = Display(status);
    window.UpdateData(false);
}

void StepForward(Drill& drill, DrillWindow& window) {
    // The cursor may reach the count itself; the last card then stays above and the third line is
    // empty.
    if (drill.state.cursor < CardCount(drill)) {
        ++drill.state.cursor;
    }
    ShowCards(drill, window);
}

void StepBack(Drill& drill, DrillWindow& window) {
    if (drill.state.cursor - 1 >= 0) {
        --drill.state.cursor;
    }
    ShowCards(drill, window);
}

void NextSection(Drill& drill, DrillWindow& window) {
    // From cursor 13 the next start is 20, taken only if the quiz has more than 20 cards.
    const int nextStart = (drill.state.cursor / kSectionSize + 1) * kSectionSize;
    if (nextStart < CardCount(drill)) {
        drill.state.cursor = nextStart;
    }
    ShowCards(drill, window);
}

void PreviousSection(Drill& drill, DrillWindow& window) {
    int& cursor = drill.state.cursor;
    // Inside a section this returns to its start, 13 to 10; from a start it goes a whole section
    // back, 10 to 0.
    if (cursor % kSectionSize != 0) {
        cursor = cursor / kSectionSize * kSectionSize;
    } else if (cursor - kSectionSize >= 0) {
        cursor -= kSectionSize;
    }
    ShowCards(drill, window);
}

void JumpToSection(Drill& drill, DrillWindow& window) {
    window.UpdateData(true);
    // A list without a selection reports -1; only an entry of the list may move the cursor.
    const int section = window.m_sectionIndex;
    if (section >= 0 && section < SectionEntryCount(drill)) {
        // With 20 cards the list has three entries; the last gives cursor 20, the end position,
        // which is still in range.
        drill.state.cursor = section * kSectionSize;
    }
    ShowCards(drill, window);
}

void ShowHint(Drill& drill, DrillWindow& window) {
    DrillState& state = drill.state;
    if (state.cursor >= CardCount(drill)) {
        return;
    }
    const std::u16string hidden = Display(HiddenSide(drill, state.order[state.cursor]));
    window.m_line1 = u"[HINT]";
    if (state.hintLength <= INT_MAX - kHintStep) {
        state.hintLength += kHintStep;
    }
    window.m_line2 = hidden.substr(0, std::min<std::size_t>(state.hintLength, hidden.size()));
    window.UpdateData(false);
}

void ToggleQaMode(Drill& drill, DrillWindow& window) {
    if (drill.state.qaMode == 0) {
        drill.state.qaMode = 1;
        window.SetButtonText(viewer::resources::kQaButton, u"QA");
    } else {
        drill.state.qaMode = 0;
        window.SetButtonText(viewer::resources::kQaButton, u"AQ");
    }
    ShowCards(drill, window);
}

void CycleShuffleMode(Drill& drill, DrillWindow& window) {
    std::pair<int, const char16_t*> next;
    switch (drill.state.shuffleMode) {
        case 1:
            next = {10, u"R10"};
            break;
        case 10:
            next = {40, u"R40"};
            break;
        case 40:
            next = {0, u"RALL"};
            break;
        default:
            next = {1, u"N"};
            break;
    }
    drill.state.shuffleMode = next.first;
    window.SetButtonText(viewer::resources::kShuffleButton, next.second);
    if (next.first == 1) {
        SetFileOrder(drill);
    } else {
        // The shuffle works on the order now in place, so R40 mixes what R10 left; only N restores
        // file order. The cursor keeps its position, though another card may now stand there.
        ShuffleBlocks(drill, next.first == 0 ? CardCount(drill) : next.first);
    }
    ShowCards(drill, window);
}

void ShuffleBlocks(Drill& drill, int blockSize) {
    const int count = CardCount(drill);
    // A block size of 0 would give blocks of length 0, and the loop would never advance.
    if (count == 0 || blockSize < 1) {
        return;
    }
    int* order = drill.state.order;
    for (int blockStart = 0; blockStart < count;) {
        // The last block takes what is left: 25 cards in tens give blocks of 10, 10 and 5.
        const int blockLength = std::min(blockSize, count - blockStart);
        // Each position swaps with any of its block, itself included: the orders that
        // runs have always shown depend on exactly this scheme.
        for (int i = 0; i < blockLength; ++i) {
            const int j = platform::CrtRand() % blockLength;
            std::swap(order[blockStart + i], order[blockStart + j]);
        }
        blockStart += blockLength;
    }
}

int SectionEntryCount(const Drill& drill) {
    return CardCount(drill) / kSectionSize + 1;
}

std::u16string SectionEntryText(int sectionNumber) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "SEC: %03d", sectionNumber);
    return Display(entry);
}
