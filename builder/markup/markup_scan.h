// Reading the markup that authors and other flash-card programs put in card texts: tags,
// character references and the inline elements that the kit keeps.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The inline elements that a card may hold: b i u s em strong small mark sup sub br span
// ruby rt rp.
bool IsKeptCardElement(std::string_view name);

struct Tag {
    std::string name;  // lower case
    bool isEnd = false;
    std::size_t length = 0;  // bytes from '<' to '>' inclusive
};

// A character that a tag's name may hold after its first, a letter.
bool IsTagNameCharacter(char c);

// The tags of one text, read where the text holds a '<'. A text of many '<' whose tags
// never close would cost a walk to its end from each of them: once its walks to a tag's '>'
// have stepped over more bytes than the text holds, the reader remembers where each walk
// ended, so that reading every tag of a text takes time in proportion to it. The text must
// outlive the reader.
class TagReader {
  public:
    explicit TagReader(std::string_view text) : text_(text) {}

    // A start tag `<name ...>` or an end tag `</name>` at `text[at]`. Quoted attribute
    // values may hold '>'. False for anything else, an unclosed tag included.
    bool Read(std::size_t at, Tag& tag);

    // The bytes its walks to a '>' have stepped over so far, for the tests that keep it
    // linear.
    std::size_t BytesWalked() const { return bytesWalked_; }

  private:
    std::size_t CloseFrom(std::size_t from);

    std::string_view text_;
    // Per position of the text, once the walks have stepped over more bytes than it holds:
    // where a walk from there ends.
    std::vector<std::size_t> closeFrom_;
    std::vector<std::size_t> walked_;  // the positions of the current walk
    std::size_t bytesWalked_ = 0;
};

// A character reference at `text[at]` == '&': a named one that HTML knows, or a numeric
// one of a character that XML allows. Sets the character and the reference's length.
bool ReadReference(std::string_view text, std::size_t at, int& codePoint, std::size_t& length);

// Appends the UTF-8 form of a character that ReadReference gave.
void AppendCodePoint(std::string& out, int codePoint);
