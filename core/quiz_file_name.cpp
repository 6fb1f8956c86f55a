/*
 * Leaves the extension comparison to the platform layer's directory search.
 */
#include "core/quiz_file_name.h"

#include "platform/directory_search.h"

bool IsQuizFileName(std::string_view name) {
    return platform::NameHasExtension(name, kQuizFileExtension);
}
