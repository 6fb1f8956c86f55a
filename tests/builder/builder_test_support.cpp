#include "builder_test_support.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "card_store.h"

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "builder-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        ADD_FAILURE() << "cannot make a scratch folder";
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // A test may leave a folder without write permission behind.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
        if (entry.is_directory(ignored))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
}

std::string ScratchFolder::operator/(std::string_view name) const {
    return path_ + "/" + std::string(name);
}

void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good()) << "cannot write " << path;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << "cannot read " << path;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool PathExists(const std::string& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

void MakeFolders(const std::string& path) {
    fs::create_directories(path);
}

std::vector<std::string> FilesBelow(const std::string& root) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), root).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string TestDataPath(std::string_view relative) {
    return std::string(SQA_BUILDER_TEST_DATA) + "/" + std::string(relative);
}

void FillCardStore(const std::vector<Card>& cards) {
    ClearCardStore();
    for (const Card& card : cards) {
        StoreCardText(g_cardStore.questions[g_cardStore.count], card.first.c_str());
        StoreCardText(g_cardStore.answers[g_cardStore.count], card.second.c_str());
        ++g_cardStore.count;
    }
}

std::vector<Card> CardsInStore() {
    std::vector<Card> cards;
    for (int i = 0; i < g_cardStore.count; ++i)
        cards.emplace_back(g_cardStore.questions[i], g_cardStore.answers[i]);
    return cards;
}

std::string QuizText(std::string_view header, std::string_view password,
                     const std::vector<std::string>& lines) {
    std::string text(header);
    text += '\n';
    text += password;
    text += '\n';
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}
