/*
 * Turns a deck file into quiz files, one for each deck that has cards, and reports what was
 * written, replaced or lost. RunImportCommand tells packages from text by the first bytes and the
 * name, then reads the deck with the matching reader. Both ways end in WriteQuizFiles with a list
 * of planned files, whose cards and losses still belong to the reader's result. WriteQuizFiles
 * checks every target before it writes the first one, so that a refusal during the checks leaves
 * the folder as it was.
 */
#include "builder/exchange/import_command.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "builder/common/message_text.h"
#include "builder/common/path_name.h"
#include "builder/exchange/anki/apkg_reader.h"
#include "builder/exchange/earlier_import.h"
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
// "QAU" and the separator byte before the title.
constexpr std::size_t kQuizHeadBytes = 4;

// The name without its last extension; a name that starts with its only dot keeps it.
std::string WithoutExtension(const std::string& name) {
    // "a.b.txt" becomes "a.b", while "deck" and ".deck" stay whole: cutting at position 0 would
    // leave an empty name.
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Adds the closing sentence, so it fits only where no quiz file has been written yet. Once one
// has, WriteQuizFiles calls ImportResult::Refused directly and lists the files instead.
ImportResult Refused(std::string reason) {
    return ImportResult::Refused(std::move(reason) + " Nothing was written.");
}

// Whether `path` is a regular file that can be looked at (with its status), else why not.
bool LookAtRegularFile(const std::string& path, struct stat& status, std::string& reason) {
    // stat follows a symbolic link, so the kind and size are those of its target.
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

// Fills `bytes` with the file, or returns false with `reason` set. After a failure `bytes` may
// hold a part of the file and must not be used.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& reason) {
    struct stat status {};
    if (!LookAtRegularFile(path, status, reason))
        return false;
    // Checked before the memory is reserved, so that the reservation stays within the limit.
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
    // A chunk that is not full ends the loop: 100000 bytes come as 65536 and 34464. A file of
    // exactly 65536 bytes takes a second read, which gets 0.
    for (std::size_t got = sizeof chunk; got == sizeof chunk;) {
        got = std::fread(chunk, 1, sizeof chunk, file.get());
        bytes.append(chunk, got);
        if (bytes.size() > kMaxDeckFileBytes) {
            reason = TooLargeDeckReason(path);
            return false;
        }
    }
    // A read error also gives a chunk that is not full, so only this tells it from the end of the
    // file.
    if (std::ferror(file.get())) {
        reason = CannotMessage("read", path, std::strerror(errno));
        return false;
    }
    return true;
}

// Makes the title fit the header line. QuizTextOfDeck writes the result and WriteQuizFiles passes
// the same form to EarlierImport; if the two differed, an import would not recognise its own file.
std::string OneLineTitle(std::string_view title) {
    // Room for the worst case, where each byte grows to the most that a repair can make of it; the
    // resize then cuts the string to the length really written.
    std::string repaired(title.size() * kMaxRepairedBytesPerByte, '\0');
    repaired.resize(RepairUtf8(title, repaired.data()));
    for (char& c : repaired) {
        // A line break left in the title would push the empty second line down and break the
        // layout that EarlierImport checks. The cast keeps the bytes of characters such as é,
        // which are negative where char is signed, from counting as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    }
    // The head bytes are taken off first, so that the header line as a whole stays within
    // kMaxLineBytes.
    repaired.resize(Utf8PrefixLength(repaired, kMaxLineBytes - kQuizHeadBytes));
    return repaired;
}

}  // namespace

std::string QuizTextOfDeck(std::string_view title, const std::vector<DeckCard>& cards) {
    std::string text = ImportedQuizHeader(OneLineTitle(title));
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
    // Only the bytes that were read are kept, so a file shorter than four bytes gives a shorter
    // string without padding.
    bytes.assign(head, std::fread(head, 1, sizeof head, file.get()));
    return true;
}

// A deck's name as a quiz file's name: nested decks joined with " - ", no '/' or control
// character, no leading dot, at most a line's bytes; "Deck" for an empty one.
std::string QuizFileStem(std::string_view deckName) {
    std::string stem;
    // "French::Verbs/1" becomes "French - Verbs_1". Replacing the slash keeps a deck's name from
    // reaching into another folder. A single colon stays as it is.
    for (std::size_t at = 0; at < deckName.size(); ++at) {
        const char c = deckName[at];
        if (deckName.substr(at).starts_with("::")) {
            stem += " - ";
            // Steps over the second colon; the loop itself steps over the first.
            ++at;
        } else if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            stem += '_';
        } else {
            stem += c;
        }
    }
    // Runs after the replacements, so that dots and spaces at the front go in any mixture. A name
    // made only of them ends up empty and becomes "Deck".
    while (!stem.empty() && (stem.front() == '.' || stem.front() == ' '))
        stem.erase(0, 1);
    std::string repaired(stem.size() * kMaxRepairedBytesPerByte, '\0');
    repaired.resize(RepairUtf8(stem, repaired.data()));
    repaired.resize(Utf8PrefixLength(repaired, kMaxLineBytes - 4 - 6));
    return repaired.empty() ? "Deck" : repaired;
}

// A quiz file to be written. The pointers borrow from the deck or package that was read, which
// must outlive the plan; WriteQuizFiles follows them without a null check, so both have to be set.
struct PlannedQuiz {
    std::string path;
    std::string title;
    const std::vector<DeckCard>* cards = nullptr;
    const std::vector<DeckLoss>* losses = nullptr;
};

// The lines after the first that say what a quiz file cannot hold and was dropped or added.
std::string DropLines(const DeckDrops& drops) {
    // Each line brings its own line break in front, so the result can be appended to a message
    // that has none at its end, and nothing is added when nothing was dropped.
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

// WriteQuizFiles passes the full plan rather than the files it writes, so that losses in a deck
// that was left out are reported too; they often tell why it has no cards.
std::string LossLines(const std::string& deckPath, const std::vector<PlannedQuiz>& quizzes) {
    std::string lines;
    for (const PlannedQuiz& quiz : quizzes) {
        for (const DeckLoss& loss : *quiz.losses)
            lines +=
                "\n" + ShownName(deckPath) + ":" + std::to_string(loss.line) + ": " + loss.message;
    }
    return lines;
}

std::string ChangeLine(const CardChanges& changes, std::size_t files) {
    return "\nReplaced " + CountOf(files, "quiz file", "quiz files") +
           " of an earlier import of this deck: " + CountOf(changes.added, "card", "cards") +
           " added, " + std::to_string(changes.changed) + " changed, " +
           std::to_string(changes.removed) + " removed.";
}

// Works in two passes over the same list: the first checks each target and compares it with the
// new cards, the second writes. `replacing` carries the finding of the first pass to the second,
// by index.
ImportResult WriteQuizFiles(const std::string& startDirectory, const std::string& deckPath,
                            const std::string& folder, const std::vector<PlannedQuiz>& planned,
                            const DeckDrops& drops, const ImportOptions& options) {
    // A deck of which no card came through makes no quiz file: the file would drill nothing.
    std::vector<PlannedQuiz> quizzes;
    std::vector<std::string> emptyDecks;
    for (const PlannedQuiz& quiz : planned) {
        if (quiz.cards->empty())
            emptyDecks.push_back(quiz.title);
        else
            quizzes.push_back(quiz);
    }
    if (quizzes.empty()) {
        return ImportResult::Refused(QuotedName(deckPath) +
                                     " holds no card that a quiz file can take. Nothing was "
                                     "written." +
                                     LossLines(deckPath, planned));
    }
    // The merged file's name comes from the target folder, so a deck can clash with it simply by
    // having the folder's name. This is refused even when no such file exists yet and even with
    // --replace.
    const std::string merged = MergedQuizFileName(OutputNameFromFolder(startDirectory, folder));
    std::vector<bool> replacing(quizzes.size(), false);
    CardChanges changes;
    for (std::size_t i = 0; i < quizzes.size(); ++i) {
        const PlannedQuiz& quiz = quizzes[i];
        if (LastPathComponent(quiz.path) == merged) {
            return Refused(QuotedName(quiz.path) +
                           " is the name of the folder's merged quiz file, which every create "
                           "rewrites: rename the deck file.");
        }
        struct stat status {};
        // lstat also finds a link that leads nowhere, so such a name counts as taken.
        if (lstat(quiz.path.c_str(), &status) != 0)
            continue;
        if (!options.replace) {
            return Refused(QuotedName(quiz.path) +
                           " exists already: with --replace, an import replaces the quiz files "
                           "that an earlier import of the same deck wrote.");
        }
        // --replace alone is not enough: the file must also carry this deck's title in its header,
        // or the whole import is refused.
        const Result<std::vector<DeckCard>> earlier =
            EarlierImport(quiz.path, OneLineTitle(quiz.title));
        if (!earlier)
            return Refused(earlier.reason());
        const CardChanges fileChanges = CompareCards(earlier.value(), *quiz.cards);
        // The counts are summed over all files, since the message has a single line for the
        // changes.
        changes.added += fileChanges.added;
        changes.changed += fileChanges.changed;
        changes.removed += fileChanges.removed;
        replacing[i] = true;
    }
    // Done only after all checks have passed, so that a refused import leaves no new folder
    // behind. An empty folder name leaves nothing to make.
    if (std::string reason; !folder.empty() && !platform::MakeFolders(folder, 0777, reason))
        return Refused(CannotMessage("make the folder", folder, reason));
    std::size_t count = 0;
    std::string written;
    for (std::size_t i = 0; i < quizzes.size(); ++i) {
        const PlannedQuiz& quiz = quizzes[i];
        const std::string text = QuizTextOfDeck(quiz.title, *quiz.cards);
        const Result<> status =
            replacing[i] ? ReplaceFileWhole(quiz.path, text) : WriteNewFileWhole(quiz.path, text);
        if (!status.made()) {
            // A failure at the first file can still say that nothing was written. A later one
            // names the files before it, which stay in place: with three files and a failure at
            // the third, the first two are listed.
            if (written.empty())
                return Refused(status.reason());
            return ImportResult::Refused(status.reason() + " Written before it:" + written + ".");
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
        message += ".";
    }
    // Skipped when every file is new, as there is then no earlier import to compare with.
    if (const std::size_t replaced = std::count(replacing.begin(), replacing.end(), true))
        message += ChangeLine(changes, replaced);
    if (planned.size() > 1)
        message += "\nDecks split into files: " + std::to_string(planned.size()) +
                   " decks, one quiz file each, as a quiz file has no decks.";
    for (const std::string& deck : emptyDecks)
        message += "\nDeck left out: " + QuotedName(deck) +
                   " has no card that a quiz file can take, and makes no quiz file.";
    message += DropLines(drops);
    message += LossLines(deckPath, planned);
    return ImportResult::Made(std::move(message));
}

// The quiz files of a file's decks: FOLDER/DECK.sqa each, the deck's name made safe as a
// file name, and " (2)", " (3)" … after names that come out the same.
void PlanDeckFiles(const std::string& folder, std::vector<PlannedQuiz>& quizzes,
                   std::vector<std::string>& stems, const std::string& name,
                   const std::vector<DeckCard>& cards, const std::vector<DeckLoss>& losses) {
    // Two decks "a/b" and "a\b" both give the stem "a_b"; the second becomes "a_b (2)". The title
    // keeps the deck's own name, so the files still differ in their header lines.
    std::string stem = QuizFileStem(name);
    const std::string base = stem;
    for (int n = 2; std::find(stems.begin(), stems.end(), stem) != stems.end(); ++n)
        stem = base + " (" + std::to_string(n) + ")";
    stems.push_back(stem);
    // The addresses of `cards` and `losses` are stored, so the caller must pass objects that live
    // until the files are written, not temporaries.
    quizzes.push_back(
        {JoinPath(folder, stem + std::string(kQuizFileExtension)), name, &cards, &losses});
}

ImportResult ImportPackage(const std::string& startDirectory, const std::string& deckPath,
                           const std::string& folder, const ImportOptions& options) {
    const PackageRead read = ReadDeckPackage(deckPath);
    if (!read)
        return Refused(QuotedName(deckPath) +
                       " cannot be read as an Anki package: " + read.reason() + ".");
    const PackageContents& package = read.value();
    if (package.decks.empty()) {
        // Lists the skipped kinds with their counts, separated by commas, so that the message can
        // say what the package holds instead of cards. Without any, it says that there are no
        // notes with cards.
        std::string kinds;
        for (const auto& [kind, notes] : package.drops.skippedKinds)
            kinds += (kinds.empty() ? "" : ", ") + CountOf(notes, "note", "notes") + " " + kind;
        return Refused(QuotedName(deckPath) + " holds no cards: " +
                       (kinds.empty() ? "its collection has no notes with cards"
                                      : "only notes of the standard and Cloze note types are read, "
                                        "and it holds " +
                                            kinds) +
                       ".");
    }
    std::vector<PlannedQuiz> quizzes;
    std::vector<std::string> stems;
    for (const PackageDeck& deck : package.decks)
        PlanDeckFiles(folder, quizzes, stems, deck.name, deck.cards, deck.losses);
    return WriteQuizFiles(startDirectory, deckPath, folder, quizzes, package.drops, options);
}

bool IsQuizletExport(const std::string& name) {
    return name.ends_with(".quizlet.txt");
}

}  // namespace

ImportResult RunImportCommand(const std::string& startDirectory, const std::string& deckPath,
                              const std::string& folder, const ImportOptions& options) {
    std::string bytes;
    std::string reason;
    // Four bytes are enough to choose the way: a package is handed on by its path and is not read
    // into memory here.
    if (!ReadFirstBytes(deckPath, bytes, reason))
        return Refused(std::move(reason));
    // The option or the file name settles it as Quizlet's, and the package test is then skipped,
    // whatever the first bytes are.
    const bool quizlet = options.quizlet || IsQuizletExport(LastPathComponent(deckPath));
    if (!quizlet && (LooksLikePackage(bytes) || HasPackageExtension(LastPathComponent(deckPath))))
        return ImportPackage(startDirectory, deckPath, folder, options);
    if (!ReadWholeFile(deckPath, bytes, reason))
        return Refused(std::move(reason));
    const DeckRead read =
        quizlet ? ReadQuizletDeck(bytes, options.quizletSeparators) : ReadDeck(bytes);
    if (!read && quizlet)
        return Refused(QuotedName(deckPath) +
                       " cannot be read as Quizlet's export: " + read.reason() + ".");
    if (!read) {
        return Refused(QuotedName(deckPath) +
                       " is none of the formats read (Anki's notes in plain text or packages, "
                       "Mnemosyne's or Quizlet's tab-separated cards): " +
                       read.reason() + ".");
    }
    const TextDeck& deck = read.value();
    std::string stem = WithoutExtension(LastPathComponent(deckPath));
    // "French.quizlet.txt" has lost only ".txt" so far; this takes off the rest, so that the quiz
    // file is named after "French".
    if (quizlet && stem.ends_with(".quizlet"))
        stem.resize(stem.size() - std::string_view(".quizlet").size());
    std::vector<PlannedQuiz> quizzes;
    // A single deck is written under the deck file's name, and its own name serves only as the
    // title. Importing a renamed deck file therefore makes another quiz file.
    if (deck.furtherDecks.empty()) {
        quizzes.push_back({JoinPath(folder, stem + std::string(kQuizFileExtension)),
                           deck.deckName.empty() ? stem : deck.deckName, &deck.cards,
                           &deck.losses});
    } else {
        // A deck column: one quiz file per deck, as for a package.
        std::vector<std::string> stems;
        // The first deck is planned before the further ones, so it keeps the plain name when two
        // come out the same. Without a name of its own it takes the deck file's.
        PlanDeckFiles(folder, quizzes, stems, deck.deckName.empty() ? stem : deck.deckName,
                      deck.cards, deck.losses);
        for (const ImportedDeck& further : deck.furtherDecks)
            PlanDeckFiles(folder, quizzes, stems, further.name, further.cards, further.losses);
    }
    return WriteQuizFiles(startDirectory, deckPath, folder, quizzes, deck.drops, options);
}
