/*
 * Moves a cursor through a permutation of card rows and draws what belongs to its position. The
 * cursor, the permutation and the modes live in the global g_drillState, while the texts come from
 * g_cardStore. Button actions change that state and then call ShowCards, which redraws all lines;
 * ShowHint is the exception and writes over two lines itself. StartDrill has to run once the cards
 * are loaded, because it fills the order for the count it finds then.
 */
#include "viewer/drill.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <iterator>
#include <utility>

#include "core/card_store.h"
#include "core/text_convert.h"
#include "platform/crt_random.h"

DrillState g_drillState;

namespace {

std::u16string Display(const char* utf8) {
    // The conversion leaves its result in the shared g_displayText, so the text is copied out
    // before another call can replace it.
    Utf8ToDisplay(utf8);
    return std::u16string(g_displayText);
}

const char* PromptSide(int row) {
    return g_drillState.qaMode == 1 ? g_cardStore.questions[row] : g_cardStore.answers[row];
}

const char* HiddenSide(int row) {
    return g_drillState.qaMode == 1 ? g_cardStore.answers[row] : g_cardStore.questions[row];
}

int CardCount() {
    // Bounds the count so that positions below it stay inside the order array, which has kMaxCards
    // elements.
    return std::clamp(g_cardStore.count, 0, kMaxCards);
}

void SetFileOrder() {
    const int count = CardCount();
    for (int position = 0; position < count; ++position) {
        g_drillState.order[position] = position;
    }
}

}  // namespace

void ResetDrillState() {
    g_drillState.cursor = 0;
    std::fill(std::begin(g_drillState.order), std::end(g_drillState.order), 0);
    g_drillState.qaMode = 1;
    g_drillState.shuffleMode = 1;
    g_drillState.hintLength = 0;
}

void StartDrill() {
    SetFileOrder();
    g_drillState.cursor = 0;
}

// The cursor counts passed cards, so the card before it is shown with both sides and the card at
// it with its prompt alone. At 0 the first two lines stay empty; at the card count the third does.
void ShowCards(DrillWindow& window) {
    DrillState& drill = g_drillState;
    const int count = CardCount();
    drill.hintLength = 0;

    window.m_line1.clear();
    window.m_line2.clear();
    if (drill.cursor > 0) {
        const int row = drill.order[drill.cursor - 1];
        window.m_line1 = Display(PromptSide(row));
        window.m_line2 = Display(HiddenSide(row));
    }
    window.m_line3.clear();
    if (drill.cursor < count) {
        window.m_line3 = Display(PromptSide(drill.order[drill.cursor]));
    }

    char status[32];
    // With the cursor at 23 this gives "SEC: 003 NO. 0024".
    std::snprintf(status, sizeof status, "SEC: %03d NO. %04d", drill.cursor / kSectionSize + 1,
                  drill.cursor + 1);
    window.m_status = Display(status);
    window.UpdateData(false);
}

void StepForward(DrillWindow& window) {
    if (g_drillState.cursor < CardCount()) {
        ++g_drillState.cursor;
    }
    ShowCards(window);
}

void StepBack(DrillWindow& window) {
    if (g_drillState.cursor - 1 >= 0) {
        --g_drillState.cursor;
    }
    ShowCards(window);
}

void NextSection(DrillWindow& window) {
    const int nextStart = (g_drillState.cursor / kSectionSize + 1) * kSectionSize;
    // From 23 the next start is 30, which needs at least 31 cards; otherwise the cursor stays.
    if (nextStart < CardCount()) {
        g_drillState.cursor = nextStart;
    }
    ShowCards(window);
}

void PreviousSection(DrillWindow& window) {
    int& cursor = g_drillState.cursor;
    // From 23 this goes to 20, the start of the current section; from 20 it goes to 10.
    if (cursor % kSectionSize != 0) {
        cursor = cursor / kSectionSize * kSectionSize;
    } else if (cursor - kSectionSize >= 0) {
        cursor -= kSectionSize;
    }
    ShowCards(window);
}

void JumpToSection(DrillWindow& window) {
    window.UpdateData(true);
    // A list without a selection reports -1; only an entry of the list may move the cursor.
    const int section = window.m_sectionIndex;
    if (section >= 0 && section < SectionEntryCount()) {
        g_drillState.cursor = section * kSectionSize;
    }
    ShowCards(window);
}

void ShowHint(DrillWindow& window) {
    DrillState& drill = g_drillState;
    if (drill.cursor >= CardCount()) {
        return;
    }
    const std::u16string hidden = Display(HiddenSide(drill.order[drill.cursor]));
    window.m_line1 = u"[HINT]";
    // Each press reveals four more units until ShowCards sets the length back to 0; the check
    // keeps the sum from overflowing.
    if (drill.hintLength <= INT_MAX - kHintStep) {
        drill.hintLength += kHintStep;
    }
    window.m_line2 = hidden.substr(0, std::min<std::size_t>(drill.hintLength, hidden.size()));
    window.UpdateData(false);
}

void ToggleQaMode(DrillWindow& window) {
    if (g_drillState.qaMode == 0) {
        g_drillState.qaMode = 1;
        window.SetButtonText(viewer::resources::kQaButton, u"QA");
    } else {
        g_drillState.qaMode = 0;
        window.SetButtonText(viewer::resources::kQaButton, u"AQ");
    }
    ShowCards(window);
}

void CycleShuffleMode(DrillWindow& window) {
    std::pair<int, const char16_t*> next;
    switch (g_drillState.shuffleMode) {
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
    g_drillState.shuffleMode = next.first;
    window.SetButtonText(viewer::resources::kShuffleButton, next.second);
    if (next.first == 1) {
        SetFileOrder();
    } else {
        // The shuffle works on the present order, so R40 mixes what R10 left; in this cycle only
        // the return to "N" restores file order.
        ShuffleBlocks(next.first == 0 ? CardCount() : next.first);
    }
    ShowCards(window);
}

void ShuffleBlocks(int blockSize) {
    const int count = CardCount();
    // With a block size of 0 the loop below would not advance blockStart and would not end.
    if (count == 0 || blockSize < 1) {
        return;
    }
    int* order = g_drillState.order;
    for (int blockStart = 0; blockStart < count;) {
        // With 25 cards and blocks of 10 the last block has 5.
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

int SectionEntryCount() {
    // 30 cards give four entries; the last one jumps to cursor 30, past the final card.
    return CardCount() / kSectionSize + 1;
}

std::u16string SectionEntryText(int sectionNumber) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "SEC: %03d", sectionNumber);
    return Display(entry);
}
