// A create run from the window: on a thread of its own, so that the window keeps painting
// while it writes; and while it waits for another create of the same folder, a small
// window of its own says so and offers to cancel.
#pragma once

#include <functional>

#include "builder/create_command.h"

class QWidget;

namespace builder {

// The object name of the note that a waiting create shows, and of its button.
inline constexpr const char* kWaitingNoteName = "waitingNote";
inline constexpr const char* kWaitingCancelName = "waitingCancel";

// Runs `create` on another thread and returns its result once it is done; meanwhile the
// events of the program go on (the caller keeps `owner` disabled). When the create must
// wait, a note beside `owner` shows its words with a "Cancel" button, which makes the
// create give up.
CreateResult RunCreateWhileResponsive(
    QWidget& owner, const std::function<CreateResult(const CreateWaiting&)>& create);

}  // namespace builder
