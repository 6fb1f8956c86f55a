/*
 * Wraps a function in an object that registers with the application when built and unregisters
 * when destroyed, so the filter lives as long as its handle.
 */
#include "platform/dialog/input_filter.h"

#include <QCoreApplication>
#include <QObject>
#include <utility>

namespace dialog {

namespace {

// QObject makes it installable, while the handle base lets the caller delete it through a virtual
// destructor.
class ApplicationEventFilter : public QObject, public InputFilterHandle {
  public:
    explicit ApplicationEventFilter(InputFilterFunction filter) : m_filter(std::move(filter)) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~ApplicationEventFilter() override {
        // The handle may outlive the application object, which then leaves nothing to unregister
        // from.
        if (QCoreApplication::instance() != nullptr) {
            QCoreApplication::instance()->removeEventFilter(this);
        }
    }

  protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        return m_filter(receiver, event);
    }

  private:
    InputFilterFunction m_filter;
};

}  // namespace

std::unique_ptr<InputFilterHandle> InstallInputFilter(InputFilterFunction filter) {
    return std::make_unique<ApplicationEventFilter>(std::move(filter));
}

}  // namespace dialog
