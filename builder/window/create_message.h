// What the window says after "create": zandel-cli's words, in a message box.
#pragma once

#include "builder/create_command.h"
#include "builder/pipeline/create_request.h"
#include "platform/dialog/message_box.h"

namespace builder {

// The label of the offer after "Created.".
inline constexpr const char* kOpenFolderLabel = "Open folder";

// The result's message, with beside it what zandel-cli says after it: why a create of the
// request's folder finds nothing, or what was written and where (then with the offer to
// open the folder). Reads the folder again for "Not found.".
dialog::MessageBoxContent CreateMessage(const CreateResult& result, const CreateRequest& request);

}  // namespace builder
