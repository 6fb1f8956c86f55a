#include "platform/dialog/qt_message_filter.h"

#include <QString>
#include <QtGlobal>

namespace dialog {

namespace {

// Process-wide of necessity: Qt's message handler is a plain function that carries no state.
// Qt hands back its own default handler when none was installed before.
QtMessageHandler g_previousHandler = nullptr;

bool IsRuntimeFolderNote(const QString& message) {
    // Qt falls back to a private folder of its own; nothing of the programs depends on it.
    return message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"));
}

void FilterQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && IsRuntimeFolderNote(message)) {
        return;
    }
    g_previousHandler(type, context, message);
}

}  // namespace

void InstallQtMessageFilter() {
    const QtMessageHandler previous = qInstallMessageHandler(FilterQtMessage);
    if (previous != FilterQtMessage) {
        g_previousHandler = previous;
    }
}

}  // namespace dialog
