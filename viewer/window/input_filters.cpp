#include "viewer/window/input_filters.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWheelEvent>
#include <array>
#include <utility>

namespace viewer {

namespace {

struct KeyRule {
    int key;
    KeyTreatment treatment;
};

// Every key not listed is discarded, End among them.
constexpr std::array kKeyTable = {
    KeyRule{Qt::Key_Tab, KeyTreatment::kPass},
    KeyRule{Qt::Key_Backtab, KeyTreatment::kPass},  // Tab with Shift held
    KeyRule{Qt::Key_Return, KeyTreatment::kPass},
    KeyRule{Qt::Key_Enter, KeyTreatment::kPass},
    KeyRule{Qt::Key_Alt, KeyTreatment::kPass},
    KeyRule{Qt::Key_AltGr, KeyTreatment::kPass},
    KeyRule{Qt::Key_Escape, KeyTreatment::kPass},
    KeyRule{Qt::Key_Space, KeyTreatment::kPass},
    KeyRule{Qt::Key_PageUp, KeyTreatment::kStepBack},
    KeyRule{Qt::Key_PageDown, KeyTreatment::kStepForward},
    KeyRule{Qt::Key_Home, KeyTreatment::kPass},
    KeyRule{Qt::Key_Left, KeyTreatment::kPass},
    KeyRule{Qt::Key_Up, KeyTreatment::kPass},
    KeyRule{Qt::Key_Right, KeyTreatment::kPass},
    KeyRule{Qt::Key_Down, KeyTreatment::kPass},
};

// One keystroke reaches the filter on the window and again on each widget it travels
// through; the drill steps only for the window's copy.
bool IsWindowLevelDelivery(const QObject* receiver) {
    return receiver->isWindowType();
}

// A key already down (an automatic repeat) or being released steps; the first press of a
// keystroke does not, so one tap steps once.
bool IsRepeatOrRelease(const QKeyEvent& key) {
    return (key.type() == QEvent::KeyPress && key.isAutoRepeat()) ||
           (key.type() == QEvent::KeyRelease && !key.isAutoRepeat());
}

bool IsRightButtonPress(const QEvent& event) {
    if (event.type() != QEvent::MouseButtonPress && event.type() != QEvent::MouseButtonDblClick) {
        return false;
    }
    return static_cast<const QMouseEvent&>(event).button() == Qt::RightButton;
}

}  // namespace

KeyTreatment TreatmentOfKey(int qtKey) {
    for (const KeyRule& rule : kKeyTable) {
        if (rule.key == qtKey) {
            return rule.treatment;
        }
    }
    return KeyTreatment::kDiscard;
}

bool KeyboardFilter(const DrillStep& step, QObject* receiver, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease &&
        type != QEvent::ShortcutOverride) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const KeyTreatment treatment = TreatmentOfKey(key->key());
    if (treatment == KeyTreatment::kDiscard) {
        // Accepting the override keeps a shortcut from firing on a discarded key.
        event->accept();
        return true;
    }
    if (treatment == KeyTreatment::kPass || type == QEvent::ShortcutOverride) {
        return false;
    }
    if (step && IsWindowLevelDelivery(receiver) && IsRepeatOrRelease(*key)) {
        step(treatment == KeyTreatment::kStepForward);
    }
    return false;
}

bool MouseFilter(const DrillStep& step, QObject* receiver, QEvent* event) {
    if (IsRightButtonPress(*event) || event->type() == QEvent::ContextMenu) {
        event->accept();
        return true;
    }
    if (event->type() != QEvent::Wheel || !step || !IsWindowLevelDelivery(receiver)) {
        return false;
    }
    const auto* wheel = static_cast<QWheelEvent*>(event);
    // Touchpad phase markers and sideways scrolling are not turns of the wheel.
    const bool isTurn = wheel->phase() == Qt::NoScrollPhase || wheel->phase() == Qt::ScrollUpdate;
    const QPoint distance = wheel->angleDelta();
    if (!isTurn || (distance.y() == 0 && distance.x() != 0)) {
        return false;
    }
    // Away from the user is positive.
    step(distance.y() <= 0);
    return false;
}

InputFilters::InputFilters()
    : m_keyboardHook(dialog::InstallInputFilter([this](QObject* receiver, QEvent* event) {
          return KeyboardFilter(m_step, receiver, event);
      })),
      m_mouseHook(dialog::InstallInputFilter([this](QObject* receiver, QEvent* event) {
          return MouseFilter(m_step, receiver, event);
      })) {}

InputFilters::~InputFilters() {
    m_keyboardHook.reset();
    m_mouseHook.reset();
}

}  // namespace viewer
