/*
 * Works out the values that describe a book from its cards, its title, its source files and the
 * environment. BookIdentifierFromCards joins title and card texts into one name, which
 * NameBasedUuid hashes together with the kit's namespace. BookTime prefers the environment's time
 * to the files' own, and keeps what it returns between 1970 and the year 9999, the range in which
 * W3cDateTime gives a four-digit year.
 */
#include "builder/render/book_metadata.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "builder/common/message_text.h"
#include "core/card_store.h"

namespace {

// This kit's namespace for name-based UUIDs, chosen once at random.
constexpr std::array<unsigned char, 16> kBookNamespace = {
    0x9b, 0x60, 0x1a, 0x15, 0x0d, 0x72, 0x4e, 0xe9, 0x93, 0xe8, 0xcf, 0x1d, 0x1e, 0x79, 0x3c, 0x8e};

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::string LanguageOfLocale(std::string_view localeName) {
    // Without a separator the search gives npos and the whole name is taken. "sr@latin" is cut to
    // "sr".
    const std::string_view language = localeName.substr(0, localeName.find_first_of("_.@"));
    if (language.size() < 2 || language.size() > 3 ||
        !std::all_of(language.begin(), language.end(), IsAsciiLetter))
        return "und";
    std::string lower;
    // Setting bit 0x20 lowers a letter ('J', 0x4A, becomes 'j', 0x6A) but would alter other
    // characters, so it must follow the check for letters.
    for (const char c : language)
        lower += static_cast<char>(c | 0x20);
    return lower;
}

std::string LanguageFromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return LanguageOfLocale(value);
    }
    return "und";
}

std::string NameBasedUuid(std::string_view name) {
    std::string input(kBookNamespace.begin(), kBookNamespace.end());
    input += name;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(input.data(), input.size(), digest, &digestLength, EVP_sha1(), nullptr) != 1 ||
        digestLength < 16)
        return {};
    // The version and the variant overwrite the top bits of bytes 6 and 8 and leave the rest of
    // the hash: 0xA7 in byte 6 becomes 0x57. SHA-1 gives 20 bytes, of which the first 16 are used.
    digest[6] = static_cast<unsigned char>((digest[6] & 0x0F) | 0x50);  // version 5
    digest[8] = static_cast<unsigned char>((digest[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string uuid;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            uuid += '-';
        uuid += kHex[digest[i] >> 4];
        uuid += kHex[digest[i] & 0x0F];
    }
    return uuid;
}

std::string BookIdentifierFromCards(const CardStore& cards, std::string_view title) {
    // Texts hold no NUL, so NUL between them keeps every split of the texts apart.
    std::string name(title);
    for (int card = 0; card < std::clamp(cards.count, 0, kMaxCards); ++card) {
        name += '\0';
        name += cards.questions[card];
        name += '\0';
        name += cards.answers[card];
    }
    const std::string uuid = NameBasedUuid(name);
    return uuid.empty() ? std::string() : "urn:uuid:" + uuid;
}

bool BookIdentifierCanBeMade() {
    return !NameBasedUuid({}).empty();
}

Result<std::int64_t> BookTime(const std::vector<std::string>& sourcePaths) {
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr) {
        char* end = nullptr;
        errno = 0;
        const long long value = std::strtoll(epoch, &end, 10);
        // strtoll also takes leading spaces and a sign, so the first character must be a digit;
        // this rules out negative times and a variable that is set but empty. errno is cleared
        // beforehand because a successful call leaves an old ERANGE in place.
        if (*epoch < '0' || *epoch > '9' || *end != '\0' || errno == ERANGE) {
            return Result<std::int64_t>::Refused(
                "SOURCE_DATE_EPOCH is not a number of seconds: " + QuotedName(epoch) + ".");
        }
        if (value > kLatestBookTime) {
            return Result<std::int64_t>::Refused(
                "SOURCE_DATE_EPOCH is after the year 9999: " + QuotedName(epoch) + ".");
        }
        return Result<std::int64_t>::Made(value);
    }
    bool found = false;
    std::int64_t seconds = kBookTimeWithoutSources;
    for (const std::string& path : sourcePaths) {
        struct stat status {};
        if (stat(path.c_str(), &status) != 0)
            continue;
        const std::int64_t time = std::clamp<std::int64_t>(status.st_mtime, 0, kLatestBookTime);
        // The first file's time replaces the default even when it is earlier, so sources last
        // changed in 1975 give 1975 and not 1980. Files that cannot be looked up are passed over.
        seconds = found ? std::max(seconds, time) : time;
        found = true;
    }
    return Result<std::int64_t>::Made(seconds);
}

std::string W3cDateTime(std::int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}
