/*
 * Asks the system for the working directory; a failure gives an empty string.
 */
#include "builder/pipeline/create_request.h"

#include <unistd.h>

#include <climits>

std::string CurrentDirectory() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}
