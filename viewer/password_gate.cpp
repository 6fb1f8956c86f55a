/*
 * Decides whether a protected quiz may load: the password line is hashed, the digest looked up
 * among the remembered ones, and only a miss leads to the prompt. A typed password that matches
 * has its digest handed on for remembering, so a later look-up can pass without asking.
 */
#include "viewer/password_gate.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/code_page.h"

namespace {

// Wipes a typed password once it has been compared.
template <typename Text>
void Forget(Text& text) {
    if (!text.empty()) {
        // Must precede clear(), which sets the size to 0; the factor turns UTF-16 units into
        // bytes.
        OPENSSL_cleanse(text.data(), text.size() * sizeof(text[0]));
    }
    text.clear();
}

}  // namespace

std::string Sha256Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A failed hash gives an empty string, which the gate takes as no digest: it neither looks up
    // nor remembers, and the prompt alone decides.
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        return {};
    }
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHexDigits[digest[i] >> 4];
        hex += kHexDigits[digest[i] & 0x0F];
    }
    return hex;
}

bool PasswordGate(const char* passwordLine, const RememberedPasswordsFiles& files,
                  const PasswordDialogs& dialogs) {
    const std::string_view expected(passwordLine, std::strlen(passwordLine));
    const std::string digest = Sha256Hex(expected);

    RememberedLookUp lookUp;
    if (!digest.empty()) {
        lookUp = LookUpRememberedDigest(files, digest);
        if (lookUp.found) {
            return true;
        }
    }

    std::u16string typed = dialogs.prompt ? dialogs.prompt() : std::u16string();
    std::string typedAnsi;
    // A character the code page cannot hold would become '?' and match any other such
    // character: a password typed with one is wrong.
    const bool accepted =
        platform::ConvertUtf16ToAnsiExactly(typed, typedAnsi) && typedAnsi == expected;
    // Both copies are wiped before the branch, so refusal and acceptance alike pass through here.
    Forget(typed);
    Forget(typedAnsi);
    if (!accepted) {
        if (dialogs.wrongPasswordNotice) {
            dialogs.wrongPasswordNotice();
        } else {
            std::fputs("wrong password.\n", stderr);
        }
        return false;
    }
    if (!digest.empty() && !lookUp.perUserUnusable) {
        RememberDigest(files, digest);
    }
    return true;
}
