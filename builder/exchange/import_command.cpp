#include "builder/exchange/import_command.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "builder/common/message_text.h"
#include "builder/common/path_name.h"
#include "builder/exchange/anki/apkg_reader.h"
#include "builder/pipeline/source_folder.h"
#include "builder/render/merged_quiz.h"
#include "builder/write/file_output.h"
#include "core/quiz_file_name.h"
#include "core/quiz_limits.h"
#include "core/text_convert.h"
#include "core/utf8_repair.h"
#include "platform/careful_file.h"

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
    return ImportResult::Refused(std::move(reason) + " Nothing was written.");
}

// Whether `path` is a regular file that can be looked at (with its status), else why not.
bool LookAtRegularFile(const std::string& path, struct stat& status, std::string& reason) {
    if (stat(path.c_str(), &status) != 0) {
        reason = CannotMessage("read", path, std::strerror(errno));
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        reason = CannotMessage("read", path, "not a regular file");
        return false;
    }
    return true;
}

std::string TooLargeDeckReason(const std::string& path) {
    return CannotMessage(
        "read", path,
        "larger than the " + std::to_string(kMaxDeckFileBytes) + " bytes a deck is read up to");
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& reason) {
    struct stat status {};
    if (!LookAtRegularFile(path, status, reason))
        return false;
    if (static_cast<std::uint64_t>(status.st_size) > kMaxDeckFileBytes) {
        reason = TooLargeDeckReason(path);
        return false;
    }
    std::string why;
    const platform::OwnedFile file = platform::OpenRegularFileForReading(path, why);
    if (!file) {
        reason = CannotMessage("read", path, why);
        return false;
    }
    // Read to its end, since it may have grown since it was looked at; never past the limit.
    bytes.clear();
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    char chunk[1 << 16];
    for (std::size_t got = sizeof chunk; got == sizeof chunk;) {
        got = std::fread(chunk, 1, sizeof chunk, file.get());
        bytes.append(chunk, got);
        if (bytes.size() > kMaxDeckFileBytes) {
            reason = TooLargeDeckReason(path);
            return false;
        }
    }
    if (std::ferror(file.get())) {
        reason = CannotMessage("read", path, std::strerror(errno));
        return false;
    }
    return true;
}

std::string OneLineTitle(std::string_view title) {
    std::string repaired(title.size() * kMaxRepairedBytesPerByte, '\0');
    repaired.resize(RepairUtf8(title, repaired.data()));
    for (char& c : repaired) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    }
    repaired.resize(Utf8PrefixLength(repaired, kMaxLineBytes - kQuizHead.size()));
    return repaired;
}

}  // namespace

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

namespace {

bool HasPackageExtension(const std::string& name) {
    return name.ends_with(".apkg") || name.ends_with(".colpkg");
}

// The first bytes of a regular file, to tell a package from text.
bool ReadFirstBytes(const std::string& path, std::string& bytes, std::string& reason) {
    struct stat status {};
    if (!LookAtRegularFile(path, status, reason))
        return false;
    std::string why;
    const platform::OwnedFile file = platform::OpenRegularFileForReading(path, why);
    if (!file) {
        reason = CannotMessage("read", path, why);
        return false;
    }
    char head[4] = {};
    bytes.assign(head, std::fread(head, 1, sizeof head, file.get()));
    return true;
}

// A deck's name as a quiz file's name: nested decks joined with " - ", no '/' or control
// character, no leading dot, at most a line's bytes; "Deck" for an empty one.
std::string QuizFileStem(std::string_view deckName) {
    std::string stem;
    for (std::size_t at = 0; at < deckName.size(); ++at) {
        const char c = deckName[at];
        if (deckName.substr(at).starts_with("::")) {
            stem += " - ";
            ++at;
        } else if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            stem += '_';
        } else {
            stem += c;
        }
    }
    while (!stem.empty() && (stem.front() == '.' || stem.front() == ' '))
        stem.erase(0, 1);
    std::string repaired(stem.size() * kMaxRepairedBytesPerByte, '\0');
    repaired.resize(RepairUtf8(stem, repaired.data()));
    repaired.resize(Utf8PrefixLength(repaired, kMaxLineBytes - 4 - 6));
    return repaired.empty() ? "Deck" : repaired;
}

struct PlannedQuiz {
    std::string path;
    std::string title;
    const std::vector<DeckCard>* cards = nullptr;
    const std::vector<DeckLoss>* losses = nullptr;
};

// Makes `folder` and the folders above it that do not exist yet.
bool MakeFolder(const std::string& folder, std::string& reason) {
    if (folder.empty())
        return true;
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
            reason = CannotMessage("make the folder", part, std::strerror(errno));
            return false;
        }
        if (slash == std::string::npos)
            return true;
    }
}

// The lines after the first that say what a quiz file cannot hold and was dropped or added.
std::string DropLines(const DeckDrops& drops) {
    std::string lines;
    if (drops.notesWithTags > 0)
        lines += "\nTags dropped: " + CountOf(drops.notesWithTags, "note", "notes") +
                 " had tags, which a quiz file does not hold.";
    if (drops.media > 0)
        lines += "\nMedia dropped: " + CountOf(drops.media, "image or sound", "images and sounds") +
                 ", as a quiz file holds text only.";
    if (drops.reverseCards > 0)
        lines += "\nReverse cards added: " + CountOf(drops.reverseCards, "card", "cards") +
                 ", each asking for a note's front from its back.";
    if (drops.notesWithMoreFields > 0)
        lines += "\nFields beyond the second dropped: " +
                 CountOf(drops.notesWithMoreFields, "note", "notes") +
                 " had text in a third field or further.";
    for (const auto& [kind, notes] : drops.skippedKinds)
        lines +=
            "\nNotes of other kinds skipped: " + CountOf(notes, "note", "notes") + " " + kind + ".";
    return lines;
}

ImportResult WriteQuizFiles(const std::string& startDirectory, const std::string& deckPath,
                            const std::string& folder, const std::vector<PlannedQuiz>& quizzes,
                            const DeckDrops& drops) {
    const std::string merged = MergedQuizFileName(OutputNameFromFolder(startDirectory, folder));
    for (const PlannedQuiz& quiz : quizzes) {
        if (LastPathComponent(quiz.path) == merged) {
            return Refused(QuotedName(quiz.path) +
                           " is the name of the folder's merged quiz file, which every create "
                           "rewrites: rename the deck file.");
        }
        if (struct stat status{}; lstat(quiz.path.c_str(), &status) == 0)
            return Refused(QuotedName(quiz.path) + " exists already.");
    }
    if (std::string reason; !MakeFolder(folder, reason))
        return Refused(std::move(reason));
    std::size_t count = 0;
    std::string written;
    for (const PlannedQuiz& quiz : quizzes) {
        const std::string text = QuizTextOfDeck(quiz.title, *quiz.cards);
        if (const WriteStatus status = WriteNewFileWhole(quiz.path, text); !status.ok) {
            if (written.empty())
                return Refused(status.message);
            return ImportResult::Refused(status.message + " Written before it:" + written + ".");
        }
        count += quiz.cards->size();
        written += (written.empty() ? " " : ", ") + ShownName(quiz.path);
    }
    std::string message = "Imported " + CountOf(count, "card", "cards") + " to ";
    if (quizzes.size() == 1) {
        message += ShownName(quizzes[0].path) + ".";
    } else {
        message += std::to_string(quizzes.size()) + " quiz files:";
        for (std::size_t i = 0; i < quizzes.size(); ++i)
            message += (i == 0 ? " " : ", ") + ShownName(quizzes[i].path) + " (" +
                       CountOf(quizzes[i].cards->size(), "card", "cards") + ")";
        message += ".\nDecks split into files: " + std::to_string(quizzes.size()) +
                   " decks, one quiz file each, as a quiz file has no decks.";
    }
    message += DropLines(drops);
    for (const PlannedQuiz& quiz : quizzes) {
        for (const DeckLoss& loss : *quiz.losses)
            message +=
                "\n" + ShownName(deckPath) + ":" + std::to_string(loss.line) + ": " + loss.message;
    }
    return ImportResult::Made(std::move(message));
}

ImportResult ImportPackage(const std::string& startDirectory, const std::string& deckPath,
                           const std::string& folder) {
    const PackageRead read = ReadDeckPackage(deckPath);
    if (!read)
        return Refused(QuotedName(deckPath) +
                       " cannot be read as an Anki package: " + read.reason() + ".");
    const PackageContents& package = read.value();
    if (package.decks.empty())
        return Refused(QuotedName(deckPath) + " holds no cards.");
    std::vector<PlannedQuiz> quizzes;
    std::vector<std::string> stems;
    for (const PackageDeck& deck : package.decks) {
        std::string stem = QuizFileStem(deck.name);
        const std::string base = stem;
        for (int n = 2; std::find(stems.begin(), stems.end(), stem) != stems.end(); ++n)
            stem = base + " (" + std::to_string(n) + ")";
        stems.push_back(stem);
        quizzes.push_back({JoinPath(folder, stem + std::string(kQuizFileExtension)), deck.name,
                           &deck.cards, &deck.losses});
    }
    return WriteQuizFiles(startDirectory, deckPath, folder, quizzes, package.drops);
}

}  // namespace

ImportResult RunImportCommand(const std::string& startDirectory, const std::string& deckPath,
                              const std::string& folder) {
    std::string bytes;
    std::string reason;
    if (!ReadFirstBytes(deckPath, bytes, reason))
        return Refused(std::move(reason));
    if (LooksLikePackage(bytes) || HasPackageExtension(LastPathComponent(deckPath)))
        return ImportPackage(startDirectory, deckPath, folder);
    if (!ReadWholeFile(deckPath, bytes, reason))
        return Refused(std::move(reason));
    const DeckRead read = ReadDeck(bytes);
    if (!read) {
        return Refused(QuotedName(deckPath) +
                       " is none of the formats read (Anki's notes in plain text or packages, "
                       "Mnemosyne's or Quizlet's tab-separated cards): " +
                       read.reason() + ".");
    }
    const TextDeck& deck = read.value();
    const std::string stem = WithoutExtension(LastPathComponent(deckPath));
    const PlannedQuiz quiz{JoinPath(folder, stem + std::string(kQuizFileExtension)),
                           deck.deckName.empty() ? stem : deck.deckName, &deck.cards, &deck.losses};
    return WriteQuizFiles(startDirectory, deckPath, folder, {quiz}, deck.drops);
}
