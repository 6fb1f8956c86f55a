#include "viewer/password_gate.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/code_page.h"
#include "viewer/quiz_startup.h"

namespace {

// Bytes before the first entry of the remembered-passwords file; a reader skips them.
constexpr long kHeaderBytes = 5;
// The reader takes a line in pieces of at most this many bytes, NUL included.
constexpr int kEntryReadBytes = 256;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

PasswordPrompt& Prompt() {
    static PasswordPrompt prompt;
    return prompt;
}

std::function<void()>& WrongPasswordNotice() {
    static std::function<void()> notice = [] { std::fputs("wrong password.\n", stderr); };
    return notice;
}

// Wipes a typed password once it has been compared.
template <typename Text>
void Forget(Text& text) {
    if (!text.empty()) {
        OPENSSL_cleanse(text.data(), text.size() * sizeof(text[0]));
    }
    text.clear();
}

std::string RememberedPasswordsPath() {
    std::string path = ProgramFolder();
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path + kRememberedPasswordsName;
}

// Looks the digest up; `opened` tells whether the file could be opened at all.
bool IsRemembered(const std::string& path, const std::string& digest, bool& opened) {
    File file(std::fopen(path.c_str(), "r"));
    opened = file != nullptr;
    if (!file || std::fseek(file.get(), kHeaderBytes, SEEK_SET) != 0) {
        return false;
    }
    char line[kEntryReadBytes];
    while (std::fgets(line, sizeof line, file.get()) != nullptr) {
        // A file carried over from a platform with CR LF line ends reads the same.
        line[std::strcspn(line, "\r\n")] = '\0';
        if (digest == line) {
            return true;
        }
    }
    return false;
}

// Creates the file with its header. Only a file that does not exist yet is created, so
// an existing one is never emptied; it holds digests of passwords, so it is the user's own.
void CreateRememberedPasswords(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return;
    }
    File file(::fdopen(descriptor, "wb"));
    if (!file) {
        ::close(descriptor);
        return;
    }
    const char header[kHeaderBytes] = {};
    std::fwrite(header, 1, sizeof header, file.get());
}

void Remember(const std::string& path, const std::string& digest, bool existed) {
    if (!existed) {
        CreateRememberedPasswords(path);
    }
    File file(std::fopen(path.c_str(), "a"));
    if (file) {
        std::fprintf(file.get(), "%s\n", digest.c_str());
    }
}

}  // namespace

void SetPasswordPrompt(PasswordPrompt prompt) {
    Prompt() = std::move(prompt);
}

void SetWrongPasswordNotice(std::function<void()> notice) {
    WrongPasswordNotice() = std::move(notice);
}

std::string Sha256Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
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

bool PasswordGate(const char* passwordLine) {
    const std::string_view expected(passwordLine, std::strlen(passwordLine));
    const std::string digest = Sha256Hex(expected);
    const std::string path = RememberedPasswordsPath();

    bool opened = false;
    if (!digest.empty() && IsRemembered(path, digest, opened)) {
        return true;
    }

    std::u16string typed = Prompt() ? Prompt()() : std::u16string();
    std::string typedAnsi;
    // A character the code page cannot hold would become '?' and match any other such
    // character: a password typed with one is wrong.
    const bool accepted =
        platform::ConvertUtf16ToAnsiExactly(typed, typedAnsi) && typedAnsi == expected;
    Forget(typed);
    Forget(typedAnsi);
    if (!accepted) {
        if (WrongPasswordNotice()) {
            WrongPasswordNotice()();
        }
        return false;
    }
    if (!digest.empty()) {
        Remember(path, digest, opened);
    }
    return true;
}
