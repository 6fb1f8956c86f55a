// Small helpers for the builder's tests: scratch folders, files as bytes, the card store.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A fresh folder that is removed with everything in it at the end of the test.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(std::string_view name) const;

  private:
    std::string path_;
};

void WriteBytes(const std::string& path, std::string_view bytes);
std::string ReadBytes(const std::string& path);
bool PathExists(const std::string& path);
void MakeFolders(const std::string& path);

// Paths of every regular file below `root`, relative to it, sorted.
std::vector<std::string> FilesBelow(const std::string& root);

std::string TestDataPath(std::string_view relative);

using Card = std::pair<std::string, std::string>;  // question, answer

// Empties the store and fills it with `cards`.
void FillCardStore(const std::vector<Card>& cards);
std::vector<Card> CardsInStore();

// The text of a quiz file as an author writes it: header, password line, then each
// card's two lines in the order the header names, every line ended by "\n".
std::string QuizText(std::string_view header, std::string_view password,
                     const std::vector<std::string>& lines);
