// Whose an entry is, as a refusal names its owner: the write stage takes in nothing of
// another user's, and says whose it is so that the user knows whom to ask.
#pragma once

#include <sys/stat.h>

#include <string>

// Whether the entry belongs to the user who runs this process.
bool IsOwnEntry(const struct stat& status);

// The owner of `status` as a message names it: the user's name, or "user 1234" for an id
// that names no user here.
std::string OwnerShown(const struct stat& status);
