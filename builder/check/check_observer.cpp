#include "builder/check/check_observer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "builder/check/code_page_guess.h"
#include "builder/check/question_table.h"
#include "builder/common/message_text.h"
#include "builder/render/merged_quiz.h"
#include "core/quiz_header.h"
#include "core/quiz_limits.h"
#include "core/utf8_validation.h"
#include "platform/code_page.h"

namespace {

// What an entry named like a quiz file is when it is no file, as the author would say.
std::string NotAFileText(const std::string& path) {
    struct stat entry {};
    if (lstat(path.c_str(), &entry) != 0)
        return "an entry that cannot be looked at";
    if (!S_ISLNK(entry.st_mode))
        return std::string(EntryKindName(entry.st_mode)) + ", not a file";
    struct stat target {};
    if (stat(path.c_str(), &target) != 0)
        return "a link that leads nowhere";
    return std::string("a link to ") + EntryKindName(target.st_mode) + ", not to a file";
}

std::string Number(std::size_t value) {
    return std::to_string(value);
}

// A header mark as the author would recognise it: the character, or its byte value.
std::string MarkText(std::string_view mark) {
    std::string text = "\"";
    for (const char c : mark) {
        const auto byte = static_cast<unsigned char>(c);
        text += byte >= 0x20 && byte < 0x7F ? std::string(1, c) : ShownByte(c);
    }
    return text + "\"";
}

struct ByteRun {
    std::size_t offset = std::string_view::npos;
    std::size_t length = 0;
};

// The next bytes at or after `from` that the file's encoding cannot decode.
ByteRun NextUndecodable(std::string_view text, std::size_t from, bool utf8) {
    if (utf8) {
        const InvalidUtf8 invalid = FindInvalidUtf8(text, from);
        return {invalid.offset, invalid.length};
    }
    const std::size_t at = platform::FindUndecodableAnsiByte(text, from);
    return {at, at == std::string_view::npos ? std::size_t{0} : std::size_t{1}};
}

constexpr std::size_t kBytesShown = 8;

// A header starts with the question-first mark, in any case and either order.
bool LooksLikeHeader(std::string_view line) {
    if (line.size() < 2)
        return false;
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    const char first = upper(line[0]);
    const char second = upper(line[1]);
    return (first == 'Q' && second == 'A') || (first == 'A' && second == 'Q');
}

// A header whose fourth byte is not the space before the title, as in "QA French": the
// title is read from the fifth byte on all the same, and loses its first character.
bool SwallowsTitleStart(std::string_view header) {
    return header.size() > 3 && header[3] != ' ' && (header[2] == ' ' || header[2] == kUtf8Mark);
}

// The title that the author wrote: from the fifth byte, or from the fourth where the space
// before it is missing.
std::string_view IntendedTitle(std::string_view header) {
    return header.substr(std::min<std::size_t>(header.size(), SwallowsTitleStart(header) ? 3 : 4));
}

bool HoldsNonAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    }
    return false;
}

// Every byte is UTF-8 and at least one is not ASCII.
bool ReadsAsUtf8(std::string_view text) {
    return HoldsNonAscii(text) && FindInvalidUtf8(text).offset == std::string_view::npos;
}

}  // namespace

CheckObserver::CheckObserver(const CardStore& cards) : cards_(cards) {}

void CheckObserver::OnListed(const SourceList& sources) {
    mergedQuizName_ = MergedQuizFileName(sources.outputName);
    for (const LanguageDeclaration::Problem& problem : sources.languages.problems)
        Add(std::string(kLanguagesFileName), std::max<std::size_t>(problem.line, 1),
            problem.message);
}

void CheckObserver::Add(std::string file, std::size_t line, std::string message) {
    findings_.push_back({std::move(file), line, std::move(message)});
}

void CheckObserver::OnEntryLeftOut(const platform::DirectoryEntry& entry, LeftOutReason reason) {
    if (reason == LeftOutReason::kPathTooLong) {
        Add(entry.name, 1,
            "path of " + Number(entry.path.size()) + " bytes is over the limit of " +
                Number(kPathBytes - 1) + ": the file is left out");
        return;
    }
    if (reason == LeftOutReason::kNotAFile) {
        Add(entry.name, 1,
            NotAFileText(entry.path) + ": the merge reads only files, and it is left out");
        return;
    }
    if (reason == LeftOutReason::kLinkOutOfFolder) {
        Add(entry.name, 1,
            "link to a file outside the folder: the builder follows no link out of the quiz "
            "folder, and the file is left out");
        return;
    }
    if (beyondSourceTable_++ == 0)
        firstBeyondSourceTable_ = entry.name;
}

void CheckObserver::OnSourceStart(const std::string& path) {
    CardOriginObserver::OnSourceStart(path);
    source_ = Source{};
}

void CheckObserver::OnSourceLeftOut(LeftOutReason reason) {
    ++quizFiles_;
    if (reason == LeftOutReason::kTooLarge) {
        AddHere(
            1, "file is over the limit of " + Number(kMaxQuizFileBytes) + " bytes: it is left out");
    } else {
        AddHere(1, "file cannot be read: it is left out");
    }
}

void CheckObserver::OnSourceRead(std::string_view text, const QuizStart& start) {
    CardOriginObserver::OnSourceRead(text, start);
    ++quizFiles_;
    source_.text = text;
    source_.utf8 = start.header.kindMark == kUtf8Mark;
    source_.questionFirst = start.header.questionFirst;

    if (start.header.scrambled()) {
        // The merged quiz file of an earlier create is expected here; any other is not.
        if (fileName() != mergedQuizName_) {
            AddHere(1, "scrambled quiz file: the merge skips it (only " + mergedQuizName_ +
                           ", the merged file of an earlier create, is expected here)");
        }
        return;
    }
    if (text.size() <= start.headerStart) {
        source_.empty = true;
        AddHere(1, "empty file: it adds no cards");
        return;
    }
    source_.lineEndsAreLoneCarriageReturns =
        text.find('\n') == std::string_view::npos && text.find('\r') != std::string_view::npos;
    if (source_.lineEndsAreLoneCarriageReturns) {
        AddHere(1,
                "line ends are carriage returns alone (an old Mac file): the file reads as "
                "one long line");
    }
    const std::string_view body = text.substr(std::min(start.headerStart, text.size()));
    source_.undecodable = NextUndecodable(body, 0, source_.utf8).offset != std::string_view::npos;
    source_.readsAsUtf8 = !source_.utf8 && ReadsAsUtf8(body);
    // A text that is all UTF-8 was saved as UTF-8, whatever else might decode it.
    if (!source_.utf8 && source_.undecodable && !source_.readsAsUtf8)
        source_.betterCodePage = BetterCodePage(body, platform::AnsiCodePage());
    if (source_.readsAsUtf8) {
        const std::string_view header(start.headerLine);
        source_.utf8Header = std::string(source_.questionFirst ? "QAU" : "AQU") + " " +
                             std::string(IntendedTitle(header));
    }
    CheckHeader(start);
}

void CheckObserver::CheckHeader(const QuizStart& start) {
    const std::string_view header(start.headerLine);
    if (!LooksLikeHeader(header)) {
        // The marks of a line that is no header say nothing to its author, and the header
        // this finding shows is the one to write.
        source_.readsAsUtf8 = false;
        AddHere(1, "first line " + QuotedExcerpt(header) +
                       " is not a header: it is read as the title, and the next line as the "
                       "password; start the file with a header line such as \"QAU My quiz\"");
        return;
    }
    const std::string_view mark = header.substr(0, 2);
    if (!start.header.questionFirst && mark.size() == 2 && (mark[0] == 'q' || mark[0] == 'Q') &&
        (mark[1] == 'a' || mark[1] == 'A')) {
        AddHere(1, "question-first mark " + MarkText(mark) +
                       " is not \"QA\": the cards are read answer first");
    }
    if (header.size() >= 3) {
        const char kind = header[2];
        if (kind != kUtf8Mark && kind != ' ') {
            AddHere(1, "kind mark " + MarkText(header.substr(2, 1)) +
                           " (third byte of the header) is none of \"U\", \"*\" or a space: "
                           "the card lines are read as " +
                           platform::AnsiCodePage());
        }
    }
    if (SwallowsTitleStart(header)) {
        const std::string marks(header.substr(0, 3));
        const std::string written = header[2] == ' '
                                        ? "one space after " + MarkText(header.substr(0, 2))
                                        : "no space after " + MarkText(marks);
        const std::string fixed =
            std::string(header.substr(0, 2)) + header[2] + " " + std::string(header.substr(3));
        std::string fix = "write " + QuotedExcerpt(fixed);
        if (header[2] == ' ') {
            fix += " (two spaces; " +
                   QuotedExcerpt(std::string(header.substr(0, 2)) + "U " +
                                 std::string(header.substr(3))) +
                   " for a UTF-8 file)";
        }
        AddHere(1, written + ": the title starts at the fifth byte, so it reads " +
                       QuotedExcerpt(header.substr(4)) + "; " + fix);
    }
}

void CheckObserver::OnLine(const LineRead& line) {
    const TextPlace place = lineCounter().At(line.start);
    CheckLineEnd(line, place);
    CheckEncodingMark(line, place);
    switch (line.role) {
        case LineRole::kHeader:
            break;
        case LineRole::kPassword:
            if (line.length > 0) {
                AddHere(place.line,
                        "password line: the merge ignores it (if it is meant as a card line, "
                        "put an empty line above it)");
            }
            break;
        case LineRole::kCardFirst:
        case LineRole::kCardSecond:
            CheckTab(line, place);
            CheckCardText(line, place);
            PairLine(line, place.line);
            break;
    }
}

// How the line reader ended the line: at a line end, at a NUL byte, or at its length limit.
void CheckObserver::CheckLineEnd(const LineRead& line, const TextPlace& place) {
    const std::size_t end = line.start + line.length;
    const bool stoppedAtLimit = line.consumed == line.length;
    const bool continuation = source_.inSplitLine;
    source_.inSplitLine = stoppedAtLimit;
    source_.pieceOfSplitLine = stoppedAtLimit || continuation;
    if (!stoppedAtLimit) {
        const std::size_t lineFeed = source_.ByteAt(end) == '\r' ? end + 1 : end;
        if (source_.ByteAt(lineFeed) == '\n')
            lineCounter().LineFeedAt(lineFeed);
        // A single NUL byte ends a line, and one right after a line end is stepped over.
        const std::size_t last = line.start + line.consumed - 1;
        if (source_.ByteAt(end) == '\0' && end < source_.text.size()) {
            AddHere(place.line, "NUL byte at column " + Number(place.column + line.length) +
                                    " ends the line; the bytes after it are read as a new line");
        } else if (last > end && last < source_.text.size() && source_.ByteAt(last) == '\0') {
            const TextPlace nul = lineCounter().At(last);
            AddHere(nul.line, "stray NUL byte at column " + Number(nul.column) +
                                  ": the reader steps over it");
        }
        return;
    }
    if (continuation)
        return;  // told at the start of the line
    // The whole of what the reader would have liked to take as one line.
    std::size_t rest = line.length;
    while (line.start + rest < source_.text.size() && source_.ByteAt(line.start + rest) != '\n' &&
           source_.ByteAt(line.start + rest) != '\0') {
        ++rest;
    }
    if (rest > 0 && source_.ByteAt(line.start + rest) == '\n' &&
        source_.ByteAt(line.start + rest - 1) == '\r') {
        --rest;
    }
    const char* next = line.role == LineRole::kHeader     ? "the password line"
                       : line.role == LineRole::kPassword ? "the first card line"
                                                          : "the next line";
    AddHere(place.line, "line of " + Number(rest) + " bytes is cut at " + Number(kMaxLineBytes) +
                            "; the rest becomes " + next);
}

// Told once, at the first line that would show garbled.
void CheckObserver::CheckEncodingMark(const LineRead& line, const TextPlace& place) {
    if (!source_.readsAsUtf8 || line.role == LineRole::kPassword ||
        !HoldsNonAscii(std::string_view(source_.text.data() + line.start, line.length))) {
        return;
    }
    source_.readsAsUtf8 = false;
    AddHere(place.line, "the header marks the legacy code page (" + platform::AnsiCodePage() +
                            "), but the text reads as UTF-8 and would show garbled: mark it \"" +
                            source_.utf8Header.substr(0, 3) + "\", as in " +
                            QuotedExcerpt(source_.utf8Header));
}

// A tab-separated card, as other programs write them, is one line here.
void CheckObserver::CheckTab(const LineRead& line, const TextPlace& place) {
    const std::string_view text(source_.text.data() + line.start, line.keptLength);
    const std::size_t column = text.find('\t');
    if (column == std::string_view::npos)
        return;
    AddHere(place.line, "tab at column " + Number(place.column + column) +
                            ": question and answer go on separate lines");
}

void CheckObserver::CheckCardText(const LineRead& line, const TextPlace& place) {
    // A carriage return that is the last byte of its line costs the card nothing.
    if (line.keptLength + 1 < line.length && !source_.lineEndsAreLoneCarriageReturns) {
        AddHere(place.line, "carriage return at column " + Number(place.column + line.keptLength) +
                                " ends the card text; what follows it (" +
                                CountOf(line.length - line.keptLength - 1, "byte", "bytes") +
                                ") is dropped");
    }
    // In a file that is valid as a whole, only a cut at the length limit can break a
    // character: any other line boundary is an ASCII byte.
    if (source_.undecodable || source_.pieceOfSplitLine)
        CheckInvalidBytes(line, place);
    if (line.storedLength < line.convertedLength) {
        AddHere(place.line, "card text of " + Number(line.convertedLength) +
                                " bytes in UTF-8 is cut to " + Number(line.storedLength));
    }
}

void CheckObserver::CheckInvalidBytes(const LineRead& line, const TextPlace& place) {
    const std::string_view text(source_.text.data() + line.start, line.keptLength);
    ByteRun run = NextUndecodable(text, 0, source_.utf8);
    if (run.offset == std::string_view::npos)
        return;
    // The first run of adjacent undecodable sequences is shown; later runs are counted.
    const std::size_t firstStart = run.offset;
    std::size_t firstEnd = run.offset + run.length;
    std::size_t previousEnd = firstEnd;
    std::size_t laterRuns = 0;
    for (run = NextUndecodable(text, previousEnd, source_.utf8);
         run.offset != std::string_view::npos;
         run = NextUndecodable(text, previousEnd, source_.utf8)) {
        if (run.offset != previousEnd)
            ++laterRuns;
        else if (laterRuns == 0)
            firstEnd = run.offset + run.length;
        previousEnd = run.offset + run.length;
    }

    // Told once, before the first bytes that the code page in force cannot read.
    if (!source_.betterCodePage.empty()) {
        const std::string setting = CodePageSetting(source_.betterCodePage);
        AddHere(place.line, "the file reads far better as " + source_.betterCodePage + " than as " +
                                platform::AnsiCodePage() +
                                ", the code page in force: if it was written in " +
                                source_.betterCodePage + ", set SQA_CODEPAGE=" + setting +
                                " to check and create the folder");
        source_.betterCodePage.clear();
    }
    const std::size_t count = firstEnd - firstStart;
    std::string bytes;
    for (std::size_t i = firstStart; i < firstEnd && i < firstStart + kBytesShown; ++i)
        bytes += ShownByte(text[i]);
    if (count > kBytesShown)
        bytes += "...";
    const std::string encoding = source_.utf8 ? "UTF-8" : platform::AnsiCodePage();
    std::string message = (count == 1 ? "byte " : "bytes ") + bytes + " at column " +
                          Number(place.column + firstStart) +
                          (count == 1 ? " is not valid " : " are not valid ") + encoding +
                          (count == 1 ? "; it shows as U+FFFD" : "; they show as U+FFFD");
    if (laterRuns > 0)
        message += " (and " + CountOf(laterRuns, "more place", "more places") + " on this line)";
    if (source_.utf8 && !source_.toldUtf8Fix) {
        source_.toldUtf8Fix = true;
        message += std::string("; save the file as UTF-8, or, if it is written in ") +
                   platform::AnsiCodePage() + ", mark it \"" +
                   (source_.questionFirst ? "QA " : "AQ ") + "\"";
    }
    AddHere(place.line, std::move(message));
}

void CheckObserver::PairLine(const LineRead& line, std::size_t lineNumber) {
    NoteCardLine(line, lineNumber);
    source_.sawCardLine = true;
    if (line.role == LineRole::kCardFirst) {
        source_.hasPendingLine = true;
        source_.pendingLine = lineNumber;
        source_.pendingLength = line.storedLength;
        return;
    }
    // Only a complete card has a question and an answer; a line left over is told as such.
    source_.hasPendingLine = false;
    // An empty line that opens a pair whose other line holds text is, far more often than an
    // empty text, a blank line put between cards: from it on each card's first line is read
    // as the second line of the card before. Told once, at the first such line.
    if (source_.pendingLength == 0 && line.storedLength > 0 && source_.sawCard &&
        !source_.toldBlankLine) {
        source_.toldBlankLine = true;
        AddHere(source_.pendingLine,
                "blank line between cards: it is read as a card text, and it shifts every card "
                "after it (each card's first line becomes the second line of the card before); "
                "write the cards on consecutive lines, with no blank line between them");
    }
    const char* firstEmpty = source_.questionFirst ? "empty question line" : "empty answer line";
    const char* secondEmpty = source_.questionFirst ? "empty answer line" : "empty question line";
    if (source_.pendingLength == 0)
        AddHere(source_.pendingLine, firstEmpty);
    if (line.storedLength == 0)
        AddHere(lineNumber, secondEmpty);
    source_.sawCard = true;
    // Cards fill the store slot by slot, so each complete card is the next one here. The
    // question's text was just stored and is still at hand.
    questionHashes_.resize(static_cast<std::size_t>(line.slot));
    questionHashes_.push_back(HashQuestion(
        std::string_view(cards_.questions[line.slot],
                         source_.questionFirst ? source_.pendingLength : line.storedLength)));
}

void CheckObserver::OnTextEnd(std::size_t position) {
    if (position < source_.text.size()) {
        const TextPlace place = lineCounter().At(position);
        AddHere(place.line, "NUL byte at column " + Number(place.column) +
                                " ends the text: the rest of the file (" +
                                CountOf(source_.text.size() - position - 1, "byte", "bytes") +
                                ") is not read");
    }
    if (source_.hasPendingLine) {
        AddHere(source_.pendingLine, source_.pendingLength == 0
                                         ? "empty line left over at the end: it is not a card"
                                         : "line left over without a partner: it is not a card");
    }
    if (!source_.sawCardLine && !source_.empty)
        AddHere(1, "no card lines: the file adds no cards");
}

void CheckObserver::OnCardLimit(std::size_t position) {
    source_.sawCardLine = true;
    if (cardLimitReported_)
        return;
    cardLimitReported_ = true;
    AddHere(lineCounter().At(position).line,
            "card limit of " + Number(kMaxCards) +
                " reached: this line and every later card line of the folder are left out");
}
