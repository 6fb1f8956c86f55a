// The viewer's keyboard and mouse filters: only a handful of navigation keys reach the
// window, Page Up / Page Down and the wheel step the drill, the right button is dead.
#pragma once

#include <functional>
#include <memory>

#include "platform/dialog/input_filter.h"

class QEvent;
class QObject;

namespace viewer {

enum class KeyTreatment { kPass, kStepBack, kStepForward, kDiscard };

// The key table, by Qt key code.
KeyTreatment TreatmentOfKey(int qtKey);

// Steps the window's drill one card forward (true) or back (false) and shows the cards.
using DrillStep = std::function<void(bool forward)>;

// Each returns true to discard the event. Page Up, Page Down and the wheel step through
// `step`, and not while it is empty.
bool KeyboardFilter(const DrillStep& step, QObject* receiver, QEvent* event);
bool MouseFilter(const DrillStep& step, QObject* receiver, QEvent* event);

// The keyboard filter, then the mouse filter, of one main window: installed when this is
// made and removed, in the same order, when it goes. The application's event filters are
// the one place where the window's input passes first; the window that owns this object is
// their owner.
class InputFilters {
  public:
    InputFilters();
    ~InputFilters();
    InputFilters(const InputFilters&) = delete;
    InputFilters& operator=(const InputFilters&) = delete;

    // From now on the filters step the drill (the window's initialisation has finished).
    void StepWith(DrillStep step) { m_step = std::move(step); }

  private:
    DrillStep m_step;
    std::unique_ptr<dialog::InputFilterHandle> m_keyboardHook;
    std::unique_ptr<dialog::InputFilterHandle> m_mouseHook;
};

}  // namespace viewer
