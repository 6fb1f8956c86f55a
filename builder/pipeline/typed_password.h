// The quiz password as the merged quiz file stores it: in the legacy code page.
#pragma once

#include <string>
#include <string_view>

// Converts the password the user typed to the legacy code page. False, with `refusal`
// set and `password` empty, when the code page is unknown or cannot hold every typed
// character: stored as '?', such a password would let any characters of the same count
// through.
bool TypedPasswordToCodePage(std::u16string_view typed, std::string& password,
                             std::string& refusal);

// The same for a password given as UTF-8 (standard input); invalid UTF-8 is refused.
bool Utf8PasswordToCodePage(std::string_view typed, std::string& password, std::string& refusal);
