// The viewer's keyboard and mouse filters: only a handful of navigation keys reach the
// window, Page Up / Page Down and the wheel step the drill, the right button is dead.
#pragma once

#include <memory>

#include "platform/dialog/input_filter.h"

class DrillWindow;
class QEvent;
class QObject;

namespace viewer {

enum class KeyTreatment { kPass, kStepBack, kStepForward, kDiscard };

// The key table, by Qt key code.
KeyTreatment TreatmentOfKey(int qtKey);

// Each returns true to discard the event.
bool KeyboardFilter(QObject* receiver, QEvent* event);
bool MouseFilter(QObject* receiver, QEvent* event);

extern std::unique_ptr<dialog::InputFilterHandle> g_keyboardHook;
extern std::unique_ptr<dialog::InputFilterHandle> g_mouseHook;
// The main window as the filters reach it; null until its initialisation has finished.
extern DrillWindow* g_drillWindow;

void InstallInputFilters();
// Removes the keyboard filter, then the mouse filter.
void RemoveInputFilters();

}  // namespace viewer
