// The outcome of one writer of the create command.
#pragma once

#include <string>

struct WriteStatus {
    bool ok = true;
    std::string message;  // when not ok: names the file and the reason, for the user

    static WriteStatus Success() { return {}; }
    static WriteStatus Failure(std::string text) { return {false, std::move(text)}; }
};
