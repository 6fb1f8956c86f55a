// Application-wide input filters: a function that sees every event of the program's
// windows before they do, and returns true to discard it. Held by a handle; the filter
// is removed when the handle goes.
#pragma once

#include <functional>
#include <memory>

class QEvent;
class QObject;

namespace dialog {

using InputFilterFunction = std::function<bool(QObject* receiver, QEvent* event)>;

class InputFilterHandle {
  public:
    virtual ~InputFilterHandle() = default;
};

// Needs a running QApplication. Filters installed later see events first.
std::unique_ptr<InputFilterHandle> InstallInputFilter(InputFilterFunction filter);

}  // namespace dialog
