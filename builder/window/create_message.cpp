/*
 * Builds the message box content for a finished create: the result's message is always shown, the
 * outcome decides whether detail lines join it, and only a successful create offers an action.
 */
#include "builder/window/create_message.h"

#include <QStringList>
#include <string>
#include <vector>

#include "builder/check/folder_check.h"

namespace builder {

namespace {

QString Lines(const std::vector<std::string>& lines) {
    // Joined without a final line break; no lines give an empty text.
    QStringList shown;
    for (const std::string& line : lines)
        shown << QString::fromStdString(line);
    return shown.join(QLatin1Char('\n'));
}

}  // namespace

dialog::MessageBoxContent CreateMessage(const CreateResult& result, const CreateRequest& request) {
    dialog::MessageBoxContent content{QString::fromStdString(result.message), {}, {}};
    switch (result.outcome) {
        case CreateOutcome::kNotFound:
            content.detail = Lines(NotFoundReasons(request.startDirectory, request.folderText));
            break;
        case CreateOutcome::kCreated:
            content.detail = Lines(CreatedReport(result));
            content.action = QString::fromLatin1(kOpenFolderLabel);
            break;
        // The message stands alone, with neither detail nor action.
        case CreateOutcome::kFailed:
            break;
    }
    return content;
}

}  // namespace builder
