/*
 * Converts text between the legacy ANSI code page, UTF-8 and UTF-16 by means of iconv. The code
 * page comes from a setting or from the locale, and one set of converters for it is built on first
 * use and shared by later calls until another page is set. Decoding from ANSI goes through a byte
 * table where the page allows one and through iconv otherwise. The converters carry state from
 * step to step, so calls that use them must not overlap. An unknown page does not stop the
 * building; it shows in the validity checks and in the message made for it.
 */
#include "platform/code_page.h"

#include <iconv.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace platform {
namespace {

constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";
constexpr std::string_view kUtf16LeReplacement = std::string_view("\xFD\xFF", 2);
constexpr std::string_view kAnsiReplacement = "?";

std::string Upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        // The inner cast matters: toupper is undefined for the negative values that a plain char
        // above 0x7F may have.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return result;
}

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One iconv descriptor, opened once and reset before every conversion.
class IconvHandle {
  public:
    IconvHandle(const std::string& to, const std::string& from)
        : handle_(iconv_open(to.c_str(), from.c_str())) {}
    ~IconvHandle() {
        if (valid()) {
            iconv_close(handle_);
        }
    }
    // A copy would make two owners close the same descriptor. For the same reason Converters has
    // to be built in place in its slot.
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Converts `in` into `out` (replacing it). An invalid or truncated sequence, or a
    // character the target cannot hold, becomes `replacement` and the converter moves on
    // by one input unit of `unitBytes`. Returns the number of replacements made.
    std::size_t Convert(std::string_view in, std::string& out, std::string_view replacement,
                        std::size_t unitBytes = 1) {
        // Only a first guess at the size; whenever iconv reports E2BIG the buffer grows and the
        // conversion goes on where it stopped.
        out.resize(in.size() * 4 + 16);
        std::size_t produced = 0;
        std::size_t replacements = 0;
        if (!valid()) {
            out.clear();
            return 0;
        }
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = const_cast<char*>(in.data());
        std::size_t inLeft = in.size();
        bool flushing = false;
        for (;;) {
            // Worked out anew in each round, because a resize may have moved the buffer.
            char* outPtr = out.data() + produced;
            std::size_t outLeft = out.size() - produced;
            // Once the input is used up, a call without input makes iconv write what it still
            // holds back, such as a base letter waiting for a following mark. The loop ends only
            // after this flush.
            std::size_t rc = flushing ? iconv(handle_, nullptr, nullptr, &outPtr, &outLeft)
                                      : iconv(handle_, &inPtr, &inLeft, &outPtr, &outLeft);
            int error = errno;
            // Counted before the result is looked at, since iconv may have written good characters
            // ahead of the one it stopped at.
            produced = out.size() - outLeft;
            if (rc != static_cast<std::size_t>(-1)) {
                if (flushing) {
                    break;
                }
                flushing = true;
                continue;
            }
            if (error == E2BIG) {
                out.resize(out.size() * 2 + 16);
                continue;
            }
            // With no input left to skip, another round could make no progress.
            if (flushing || inLeft == 0) {
                break;
            }
            // EILSEQ or EINVAL: one bad byte becomes one replacement character.
            if (out.size() - produced < replacement.size()) {
                out.resize(out.size() * 2 + 16);
            }
            std::memcpy(out.data() + produced, replacement.data(), replacement.size());
            produced += replacement.size();
            ++replacements;
            // The last unit may be incomplete, for example one odd byte at the end of UTF-16
            // input, so the skip never goes past the end.
            const std::size_t skip = std::min(unitBytes, inLeft);
            inPtr += skip;
            inLeft -= skip;
            iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(produced);
        return replacements;
    }

    // Offset of the first byte of `in` that cannot be decoded (where Convert would put a
    // replacement), or npos when all of it decodes.
    std::size_t FirstUndecodable(std::string_view in) {
        // Without a descriptor nothing can be decoded, so the first byte already fails; only an
        // empty text has no such byte.
        if (!valid()) {
            return in.empty() ? std::string_view::npos : 0;
        }
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = const_cast<char*>(in.data());
        std::size_t inLeft = in.size();
        char output[256];
        while (inLeft > 0) {
            char* outPtr = output;
            std::size_t outLeft = sizeof output;
            if (iconv(handle_, &inPtr, &inLeft, &outPtr, &outLeft) !=
                static_cast<std::size_t>(-1)) {
                break;
            }
            // The output is thrown away, so a full buffer (E2BIG) just means another round. On any
            // other error iconv has left `inPtr` at the start of the sequence it could not decode,
            // which gives the offset.
            if (errno != E2BIG) {
                iconv(handle_, nullptr, nullptr, nullptr, nullptr);
                return static_cast<std::size_t>(inPtr - in.data());
            }
        }
        return std::string_view::npos;
    }

    // True when `byte` alone is the start of a longer character (a lead byte).
    bool StartsLongerCharacter(unsigned char byte) {
        char input = static_cast<char>(byte);
        char output[8];
        char* inPtr = &input;
        char* outPtr = output;
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof output;
        const std::size_t rc = iconv(handle_, &inPtr, &inLeft, &outPtr, &outLeft);
        // iconv reports EINVAL for input that ends inside a character and EILSEQ for a byte that
        // is wrong in itself; only the first marks a lead byte.
        const bool incomplete = rc == static_cast<std::size_t>(-1) && errno == EINVAL;
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        return incomplete;
    }

  private:
    iconv_t handle_;
};

// The decoder from the ANSI code page to UTF-8 sits on the quiz loading path, so a
// single-byte code page is decoded through a table built once from iconv.
class AnsiDecoder {
  public:
    // `singleByte_` is set last, so each early return leaves the decoder on the iconv path and a
    // half-filled table is never read. An unknown code page ends there too, because its
    // conversions come out empty.
    explicit AnsiDecoder(const std::string& codePage) : iconv_("UTF-8", codePage) {
        if (codePage == "CP1255" || codePage == "CP1258") {
            return;  // these compose base letters with following marks: no byte table
        }
        std::string converted;
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            const char single = static_cast<char>(byte);
            if (iconv_.StartsLongerCharacter(static_cast<unsigned char>(byte))) {
                return;  // a double-byte code page: no byte table
            }
            // A byte the code page leaves undefined decodes to the replacement character.
            iconv_.Convert(std::string_view(&single, 1), converted, kUtf8Replacement);
            // An entry has room for three bytes, so a page with a longer result gets no table.
            if (converted.empty() || converted.size() > 3) {
                return;
            }
            Entry& entry = table_[byte];
            if (converted == kUtf8Replacement) {
                undefinedBytes_.push_back(single);
            }
            entry.length = static_cast<unsigned char>(converted.size());
            std::memcpy(entry.bytes.data(), converted.data(), converted.size());
        }
        for (int byte = 0; byte < 0x80; ++byte) {
            table_[byte] = Entry{1, {static_cast<char>(byte)}};
        }
        singleByte_ = true;
    }

    void Decode(std::string_view ansi, std::string& out) {
        if (singleByte_) {
            out.resize(ansi.size() * kMaxUtf8BytesPerAnsiByte);
            out.resize(DecodeWithTable(ansi, out.data()));
            return;
        }
        // Text made only of ASCII needs no converter here, and it therefore still comes through
        // when the code page is unknown; other text then becomes empty.
        const bool ascii = std::all_of(ansi.begin(), ansi.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ascii) {
            out.assign(ansi);
            return;
        }
        iconv_.Convert(ansi, out, kUtf8Replacement);
    }

    // Decodes into `out`, which holds at least kMaxUtf8BytesPerAnsiByte bytes per input byte.
    std::size_t Decode(std::string_view ansi, char* out) {
        if (singleByte_) {
            return DecodeWithTable(ansi, out);
        }
        // The scratch string is a member so that its memory is reused from one line to the next.
        std::string& scratch = scratch_;
        Decode(ansi, scratch);
        const std::size_t length = std::min(scratch.size(), ansi.size() * kMaxUtf8BytesPerAnsiByte);
        std::memcpy(out, scratch.data(), length);
        return length;
    }

    std::size_t FirstUndecodable(std::string_view ansi, std::size_t from) {
        if (singleByte_) {
            // A code page leaves few bytes undefined, if any; the library search for each
            // is faster than a look at every byte.
            std::size_t first = std::string_view::npos;
            // npos is the largest value there is, so a byte that does not occur never wins the
            // minimum, and a page without undefined bytes gives npos.
            for (const char byte : undefinedBytes_) {
                const std::size_t at = ansi.find(byte, from);
                first = std::min(first, at);
            }
            return first;
        }
        // The clamp keeps substr from throwing when `from` lies past the end. In a double-byte
        // page `from` must be the start of a character, or a trail byte would be read as a lead
        // byte.
        const std::string_view rest = ansi.substr(std::min(from, ansi.size()));
        const std::size_t found = iconv_.FirstUndecodable(rest);
        // The offset found counts from the start of `rest`: with `from` 10 and a bad byte at 3,
        // the result is 13.
        return found == std::string_view::npos ? found : from + found;
    }

    bool Known() const { return iconv_.valid(); }

  private:
    std::size_t DecodeWithTable(std::string_view ansi, char* out) const {
        char* write = out;
        for (unsigned char byte : ansi) {
            if (byte < 0x80) {
                *write++ = static_cast<char>(byte);
            } else {
                const Entry& entry = table_[byte];
                // Copying a fixed three bytes avoids a copy of variable length. For a two-byte
                // character the spare byte is overwritten by the next one, but the buffer must
                // have three bytes of room even for the last.
                std::memcpy(write, entry.bytes.data(), 3);
                write += entry.length;
            }
        }
        return static_cast<std::size_t>(write - out);
    }

    struct Entry {
        unsigned char length = 0;
        std::array<char, 3> bytes{};
    };

    IconvHandle iconv_;
    std::string scratch_;
    std::string undefinedBytes_;  // of a single-byte code page: those it maps to nothing
    bool singleByte_ = false;
    std::array<Entry, 256> table_{};
};

struct Converters {
    explicit Converters(std::string page)
        : codePage(std::move(page)),
          ansiToUtf8(codePage),
          utf8ToUtf16("UTF-16LE", "UTF-8"),
          utf16ToAnsi(codePage, "UTF-16LE") {}
    // Has to stay the first member: members are initialised in the order of their declaration, and
    // two of the converters are opened with this name after `page` has been moved from.
    std::string codePage;
    AnsiDecoder ansiToUtf8;
    IconvHandle utf8ToUtf16;
    IconvHandle utf16ToAnsi;
};

std::optional<Converters>& ConvertersSlot() {
    // Per process by design: only the opened converters of the process's code page setting.
    static std::optional<Converters> converters;
    return converters;
}

// Splits the units by hand, low byte first, so that the bytes match "UTF-16LE" on any machine:
// U+20AC becomes AC 20.
std::string Utf16LeBytes(std::u16string_view utf16) {
    std::string bytes(utf16.size() * 2, '\0');
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        bytes[2 * i] = static_cast<char>(utf16[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(utf16[i] >> 8);
    }
    return bytes;
}

// The environment is read only when the slot is empty, so a page chosen through SetAnsiCodePage is
// not replaced, and later changes to the environment have no effect.
Converters& CurrentConverters() {
    auto& slot = ConvertersSlot();
    if (!slot) {
        slot.emplace(CodePageFromEnvironment());
    }
    return *slot;
}

}  // namespace

// Brings the usual spellings to one form: "windows-1252", "cp1252" and "1252" all give "CP1252". A
// name without such a number, like "utf-8", passes through in capitals, and an empty one gives
// "CP1252".
std::string IconvNameForCodePage(std::string_view setting) {
    std::string name = Upper(setting);
    for (std::string_view prefix : {"WINDOWS-", "WINDOWS", "CP", "MS"}) {
        if (name.starts_with(prefix) && AllDigits(std::string_view(name).substr(prefix.size()))) {
            return "CP" + name.substr(prefix.size());
        }
    }
    if (AllDigits(name)) {
        return "CP" + name;
    }
    return name.empty() ? "CP1252" : name;
}

// Only language and territory choose the page, not the character set that the locale names:
// "ja_JP.UTF-8" is cut to "ja_JP" and gives "CP932". Names that are not in the table, "C" among
// them, give "CP1252".
std::string CodePageForLocale(std::string_view localeName) {
    std::string_view name = localeName.substr(0, localeName.find_first_of(".@"));
    const std::string_view language = name.substr(0, name.find('_'));
    const std::string_view territory =
        name.find('_') == std::string_view::npos ? "" : name.substr(name.find('_') + 1);

    struct LanguagePage {
        std::string_view language;
        std::string_view codePage;
    };
    static constexpr LanguagePage kPages[] = {
        {"ja", "CP932"},  {"ko", "CP949"},  {"ru", "CP1251"}, {"uk", "CP1251"}, {"bg", "CP1251"},
        {"be", "CP1251"}, {"mk", "CP1251"}, {"sr", "CP1251"}, {"kk", "CP1251"}, {"ky", "CP1251"},
        {"mn", "CP1251"}, {"tt", "CP1251"}, {"pl", "CP1250"}, {"cs", "CP1250"}, {"hu", "CP1250"},
        {"sk", "CP1250"}, {"sl", "CP1250"}, {"hr", "CP1250"}, {"ro", "CP1250"}, {"sq", "CP1250"},
        {"bs", "CP1250"}, {"el", "CP1253"}, {"tr", "CP1254"}, {"az", "CP1254"}, {"uz", "CP1254"},
        {"he", "CP1255"}, {"iw", "CP1255"}, {"yi", "CP1255"}, {"ar", "CP1256"}, {"fa", "CP1256"},
        {"ur", "CP1256"}, {"lt", "CP1257"}, {"lv", "CP1257"}, {"et", "CP1257"}, {"vi", "CP1258"},
        {"th", "CP874"},
    };
    if (language == "zh") {
        return (territory == "TW" || territory == "HK" || territory == "MO") ? "CP950" : "CP936";
    }
    // Tested before the table, which has Cyrillic for "sr", and against the full locale name,
    // because `name` has already lost its "@" part.
    if (language == "sr" && (localeName.find("@latin") != std::string_view::npos)) {
        return "CP1250";
    }
    for (const LanguagePage& page : kPages) {
        if (page.language == language) {
            return std::string(page.codePage);
        }
    }
    return "CP1252";
}

std::string CodePageFromEnvironment() {
    if (const char* setting = std::getenv("SQA_CODEPAGE"); setting && *setting) {
        return IconvNameForCodePage(setting);
    }
    return CodePageFromLocaleEnvironment();
}

std::string CodePageFromLocaleEnvironment() {
    // In the order in which POSIX ranks them. The first one that is not empty decides alone: with
    // LC_ALL "C" and LANG "ja_JP" the result is "CP1252".
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        if (const char* value = std::getenv(variable); value && *value) {
            return CodePageForLocale(value);
        }
    }
    return "CP1252";
}

// Returns an empty string when the page can be converted in both directions, from ANSI and to it.
std::string UnknownCodePageMessage() {
    const Converters& converters = CurrentConverters();
    if (converters.ansiToUtf8.Known() && converters.utf16ToAnsi.valid()) {
        return {};
    }
    const char* setting = std::getenv("SQA_CODEPAGE");
    // The variable is blamed only if it leads to the page in use, since SetAnsiCodePage may have
    // chosen another one.
    if (setting != nullptr && *setting != '\0' &&
        IconvNameForCodePage(setting) == converters.codePage) {
        return std::string("SQA_CODEPAGE is set to \"") + setting +
               "\", a code page that this system does not know.";
    }
    return "The code page \"" + converters.codePage + "\" is one that this system does not know.";
}

// The reference is good only until the next SetAnsiCodePage, which destroys the string along with
// the converters.
const std::string& AnsiCodePage() {
    return CurrentConverters().codePage;
}

// Takes the same spellings as the environment setting. A name that iconv does not know is accepted
// here and has to be asked for with UnknownCodePageMessage.
void SetAnsiCodePage(std::string_view setting) {
    ConvertersSlot().reset();
    ConvertersSlot().emplace(IconvNameForCodePage(setting));
}

void ConvertAnsiToUtf8(std::string_view ansi, std::string& out) {
    CurrentConverters().ansiToUtf8.Decode(ansi, out);
}

std::size_t ConvertAnsiToUtf8(std::string_view ansi, char* out) {
    return CurrentConverters().ansiToUtf8.Decode(ansi, out);
}

std::size_t FindUndecodableAnsiByte(std::string_view ansi, std::size_t from) {
    return CurrentConverters().ansiToUtf8.FirstUndecodable(ansi, from);
}

// Opens a decoder of its own for each call, so the current code page stays untouched. The name
// goes to iconv as given, without the spelling rules of IconvNameForCodePage. An unknown page
// returns npos, which differs from 0, the count for a text that decoded without replacements.
std::size_t DecodeFromCodePage(std::string_view codePage, std::string_view text, std::string& out) {
    IconvHandle decoder("UTF-8", std::string(codePage));
    if (!decoder.valid()) {
        out.clear();
        return std::string_view::npos;
    }
    return decoder.Convert(text, out, kUtf8Replacement);
}

void ConvertUtf8ToUtf16(std::string_view utf8, std::u16string& out) {
    std::string bytes;
    CurrentConverters().utf8ToUtf16.Convert(utf8, bytes, kUtf16LeReplacement);
    out.resize(bytes.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The casts to unsigned char keep a byte such as 0xAC from being sign-extended, which
        // would set the high bits of the unit.
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
}

bool ConvertUtf16ToAnsiExactly(std::u16string_view utf16, std::string& out) {
    IconvHandle& converter = CurrentConverters().utf16ToAnsi;
    std::string bytes = Utf16LeBytes(utf16);
    // The validity test comes first because Convert also returns 0 without a descriptor. The unit
    // of 2 keeps the converter on whole UTF-16 units after a character that the page lacks.
    const bool exact = converter.valid() && converter.Convert(bytes, out, kAnsiReplacement, 2) == 0;
    // The text may be a password: no copy of it stays behind.
    OPENSSL_cleanse(bytes.data(), bytes.size());
    if (!exact) {
        // The partial result goes as well, so a caller sees either the exact conversion or an
        // empty string.
        OPENSSL_cleanse(out.data(), out.size());
        out.clear();
    }
    return exact;
}

}  // namespace platform
