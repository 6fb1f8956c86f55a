// How the builder's messages show counts, bytes and names: one form everywhere.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

// "1 file", "2 files".
std::string CountOf(std::size_t count, std::string_view one, std::string_view many);

// A byte as it stands in a message: "\x0A".
std::string ShownByte(char byte);

// A file or folder name as it stands in a message, on one line: a line break, a control
// byte or a byte that is not part of valid UTF-8 shows as \xNN; everything else as it is.
std::string ShownName(std::string_view name);

// A name quoted in a message, as every message quotes one: "NAME", shown as ShownName
// shows it.
std::string QuotedName(std::string_view name);

// A text quoted in a message, on one line as ShownName shows it, cut after 40 bytes at a
// character boundary ("...\" marks the cut).
std::string QuotedExcerpt(std::string_view text);

// The one shape of every file failure the builder reports: Cannot <action> "<path>": <reason>,
// the path shown as QuotedName shows it, whatever bytes it holds.
std::string CannotMessage(std::string_view action, std::string_view path, std::string_view reason);

// What an entry of this mode (from lstat or stat) is, as a message names it: "a folder",
// "a link", "a named pipe", "a socket", "a device", and "a file" for anything else.
const char* EntryKindName(mode_t mode);
