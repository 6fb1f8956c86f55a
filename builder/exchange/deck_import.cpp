/*
 * Imports another program's deck file as a new quiz file in a folder. RunImportCommand reads the
 * file whole, has ReadDeck parse it, checks the target name, builds the text with QuizTextOfDeck
 * and only then writes. Each step that fails returns a refusal at once, so the write comes after
 * all the checks. Losses in the deck do not stop the import; they are listed in the message.
 */
#include "builder/exchange/deck_import.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "builder/common/message_text.h"
#include "builder/common/path_name.h"
#include "builder/pipeline/source_folder.h"
#include "builder/render/merged_quiz.h"
#include "builder/write/file_output.h"
#include "core/quiz_file_name.h"
#include "core/quiz_limits.h"
#include "core/text_convert.h"
#include "core/utf8_repair.h"

namespace {

// A deck file larger than this holds more than any quiz file takes many times over.
constexpr std::size_t kMaxDeckFileBytes = 64 * 1024 * 1024;
constexpr std::string_view kQuizHead = "QAU ";

// The name without its last extension; a name that starts with its only dot keeps it.
std::string WithoutExtension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

ImportResult Refused(std::string reason) {
    return {false, std::move(reason) + " Nothing was written."};
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& reason) {
    // The kind and size are checked before the file is opened: opening a pipe could block, and a
    // huge file would be held in memory whole.
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        reason = CannotMessage("read", path, std::strerror(errno));
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        reason = CannotMessage("read", path, "not a regular file");
        return false;
    }
    if (static_cast<std::uint64_t>(status.st_size) > kMaxDeckFileBytes) {
        reason = CannotMessage(
            "read", path,
            "larger than the " + std::to_string(kMaxDeckFileBytes) + " bytes a deck is read up to");
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    // The test is on `file`, not on `contents`: inserting an empty file sets the fail bit of
    // `contents`, and an empty file should get as far as ReadDeck, which judges its bytes.
    if (!file) {
        reason = CannotMessage("read", path, std::strerror(errno));
        return false;
    }
    bytes = std::move(contents).str();
    return true;
}

std::string OneLineTitle(std::string_view title) {
    // The buffer is sized for the largest growth a repair can cause, then shrunk to the length
    // really written.
    std::string repaired(title.size() * kMaxRepairedBytesPerByte, '\0');
    repaired.resize(RepairUtf8(title, repaired.data()));
    // A line break in the title would end the head line early, so control bytes become spaces.
    for (char& c : repaired) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    }
    // The cut comes after the repair, which may lengthen the title, and leaves room for the 4
    // bytes of kQuizHead on the same line.
    repaired.resize(Utf8PrefixLength(repaired, kMaxLineBytes - kQuizHead.size()));
    return repaired;
}

}  // namespace

// Questions and answers are told apart by their line alone, so each must be a single line, as
// DeckCard promises. Title "T" with one card "Q", "A" gives "QAU T", an empty line, "Q" and "A".
std::string QuizTextOfDeck(std::string_view title, const std::vector<DeckCard>& cards) {
    std::string text(kQuizHead);
    text += OneLineTitle(title);
    text += "\n\n";
    for (const DeckCard& card : cards) {
        text += card.question;
        text += '\n';
        text += card.answer;
        text += '\n';
    }
    return text;
}

ImportResult RunImportCommand(const std::string& startDirectory, const std::string& deckPath,
                              const std::string& folder) {
    std::string bytes;
    std::string reason;
    if (!ReadWholeFile(deckPath, bytes, reason))
        return Refused(std::move(reason));
    const DeckRead deck = ReadDeck(bytes);
    if (!deck.recognised) {
        return Refused("\"" + deckPath +
                       "\" is none of the formats read (Anki's notes in plain text, Mnemosyne's or "
                       "Quizlet's tab-separated cards): " +
                       deck.refusal + ".");
    }
    const std::string stem = WithoutExtension(LastPathComponent(deckPath));
    const std::string quizName = stem + std::string(kQuizFileExtension);
    const std::string quizPath = JoinPath(folder, quizName);
    // A quiz file under this name would be lost at the next create, so the import is refused even
    // when no such file exists yet.
    if (quizName == MergedQuizFileName(OutputNameFromFolder(startDirectory, folder))) {
        return Refused("\"" + quizPath +
                       "\" is the name of the folder's merged quiz file, which every create "
                       "rewrites: rename the deck file.");
    }
    // lstat does not follow links, so a symbolic link whose target is gone still counts as
    // existing.
    if (struct stat status{}; lstat(quizPath.c_str(), &status) == 0)
        return Refused("\"" + quizPath + "\" exists already.");

    // The deck's own name serves only as the title; the file name comes from the deck file in
    // either case.
    const std::string text =
        QuizTextOfDeck(deck.deckName.empty() ? stem : deck.deckName, deck.cards);
    if (const WriteStatus status = WriteNewFileWhole(quizPath, text); !status.ok)
        return Refused(status.message);
    const std::size_t count = deck.cards.size();
    std::string message = "Imported " + CountOf(count, "card", "cards") + " to " + quizPath + ".";
    // Each loss takes a line of its own as path, line number and message, such as "deck.txt:12:
    // ...", pointing into the deck file rather than the new quiz file.
    for (const DeckLoss& loss : deck.losses)
        message += "\n" + deckPath + ":" + std::to_string(loss.line) + ": " + loss.message;
    return {true, std::move(message)};
}
