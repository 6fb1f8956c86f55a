// The viewer's drill: which card comes next, in which order, which side is the prompt.
// Plain code: it reaches the window only through DrillWindow.
#pragma once

#include <string>
#include <string_view>

#include "core/card_store.h"
#include "core/quiz_limits.h"
#include "viewer/control_ids.h"

inline constexpr int kSectionSize = 10;
inline constexpr int kHintStep = 4;

struct DrillState {
    int cursor = 0;          // cards already passed; position of the next card
    int order[kMaxCards]{};  // position -> row of the card tables
    int qaMode = 1;          // 1: question is the prompt ("QA"); 0: answer ("AQ")
    int shuffleMode = 1;     // 1 "N", 10 "R10", 40 "R40", 0 "RALL"
    int hintLength = 0;      // UTF-16 units of the hidden side the hint shows
};

// One drill: its state and the cards it runs over (the quiz that its window loaded). The
// window owns it, on the heap; a new drill starts as the program starts.
struct Drill {
    explicit Drill(const CardStore& drilledCards) : cards(drilledCards) {}
    const CardStore& cards;
    DrillState state;
};

// What the drill needs of the main window: its four texts, the section index, the
// transfer to and from the controls, and button labels.
class DrillWindow {
  public:
    virtual ~DrillWindow() = default;
    std::u16string m_line1;
    std::u16string m_line2;
    std::u16string m_line3;
    std::u16string m_status;
    int m_sectionIndex = 0;
    // true: controls -> members; false: members -> controls.
    virtual bool UpdateData(bool saveAndValidate) = 0;
    virtual void SetButtonText(int controlId, std::u16string_view text) = 0;
};

void StartDrill(Drill& drill);
void ShowCards(Drill& drill, DrillWindow& window);
void StepForward(Drill& drill, DrillWindow& window);
void StepBack(Drill& drill, DrillWindow& window);
void NextSection(Drill& drill, DrillWindow& window);
void PreviousSection(Drill& drill, DrillWindow& window);
void JumpToSection(Drill& drill, DrillWindow& window);
void ShowHint(Drill& drill, DrillWindow& window);
void ToggleQaMode(Drill& drill, DrillWindow& window);
void CycleShuffleMode(Drill& drill, DrillWindow& window);
void ShuffleBlocks(Drill& drill, int blockSize);

// The section list's entries: "SEC: 001" ... for count / 10 + 1 sections.
int SectionEntryCount(const Drill& drill);
std::u16string SectionEntryText(int sectionNumber);  // 1-based
