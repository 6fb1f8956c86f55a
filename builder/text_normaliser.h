// Gives the builder's text outputs their final form: UTF-8 with bare line feeds.
#pragma once

#include <cstdint>
#include <string>

#include "write_status.h"

// Removes every CR that directly precedes an LF in the first `length` bytes of `buffer`,
// moving the kept bytes to the front. Returns the number of kept bytes (0 for a length of
// 0 or less). Bytes from the returned length on keep their old values.
std::int32_t StripCarriageReturns(char* buffer, std::int32_t length);

// Rewrites the file at `path` in place: its text, up to its first NUL byte, converted
// from the legacy code page to UTF-8, with every CR LF turned into LF. No byte order
// mark is added.
WriteStatus NormaliseTextFile(const std::string& path);
