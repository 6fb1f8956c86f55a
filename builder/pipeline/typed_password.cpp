/*
 * Turns a typed password into code page bytes along one path: the UTF-8 form is checked, widened
 * to UTF-16 and handed to the UTF-16 form, so that both refuse the same characters with the same
 * message.
 */
#include "builder/pipeline/typed_password.h"

#include <openssl/crypto.h>

#include "core/utf8_validation.h"
#include "platform/code_page.h"

bool TypedPasswordToCodePage(std::u16string_view typed, std::string& password,
                             std::string& refusal) {
    password.clear();
    refusal = platform::UnknownCodePageMessage();
    if (!refusal.empty())
        return false;
    if (!platform::ConvertUtf16ToAnsiExactly(typed, password)) {
        refusal = "The password holds characters that the code page " + platform::AnsiCodePage() +
                  " cannot hold (SQA_CODEPAGE sets the code page of quiz files and passwords).";
        return false;
    }
    return true;
}

bool Utf8PasswordToCodePage(std::string_view typed, std::string& password, std::string& refusal) {
    password.clear();
    refusal = platform::UnknownCodePageMessage();
    if (!refusal.empty())
        return false;
    if (FindInvalidUtf8(typed).offset != std::string_view::npos) {
        refusal = "The password is not valid UTF-8.";
        return false;
    }
    std::u16string utf16;
    platform::ConvertUtf8ToUtf16(typed, utf16);
    const bool converted = TypedPasswordToCodePage(utf16, password, refusal);
    // This UTF-16 copy of the password is wiped on success and refusal alike. OPENSSL_cleanse does
    // it because a plain fill of memory about to be freed may be optimised away.
    OPENSSL_cleanse(utf16.data(), utf16.size() * sizeof(char16_t));
    return converted;
}
