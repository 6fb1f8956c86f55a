#include "scrambler.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

std::string RandomText(std::mt19937& random, std::size_t length, bool lineFeeds) {
    std::string text(length, '\0');
    for (char& byte : text) {
        byte = static_cast<char>(random() & 0xFF);
        if (!lineFeeds && byte == '\n')
            byte = 'n';
    }
    return text;
}

std::size_t ProtectedEnd(const std::string& text) {
    const std::size_t lineFeed = text.find('\n');
    return lineFeed == std::string::npos ? 0 : lineFeed;
}

void ExpectRoundTrip(const std::string& original, const std::string& what) {
    std::string text = original;
    ScrambleText(text.data(), text.size());
    // The header line and its line feed never move.
    const std::size_t end = ProtectedEnd(original);
    ASSERT_EQ(text.substr(0, end + 1), original.substr(0, end + 1)) << what;
    UnscrambleText(text.data(), text.size());
    ASSERT_EQ(text, original) << what;
}

TEST(Scrambler, RoundTripsEveryLengthUpTo2000) {
    std::mt19937 random(2000);
    for (std::size_t length = 0; length <= 2000; ++length) {
        ExpectRoundTrip(RandomText(random, length, false),
                        "no line feed, length " + std::to_string(length));
        std::string withHeader = RandomText(random, length, false);
        if (length > 0)
            withHeader[std::min<std::size_t>(length - 1, 9)] = '\n';
        ExpectRoundTrip(withHeader, "header line, length " + std::to_string(length));
        std::string lastByteLineFeed = RandomText(random, length, false);
        if (length > 0)
            lastByteLineFeed.back() = '\n';
        ExpectRoundTrip(lastByteLineFeed, "only line feed last, length " + std::to_string(length));
    }
}

TEST(Scrambler, RoundTripsRandomTextsOfQuizSize) {
    std::mt19937 random(77);
    for (int round = 0; round < 40; ++round) {
        const std::size_t length = random() % 1536254;
        ExpectRoundTrip(RandomText(random, length, round % 2 == 0),
                        "round " + std::to_string(round));
    }
}

TEST(Scrambler, HidesTheCardLines) {
    std::string text = "QA* Title\n\n";
    for (int i = 0; i < 200; ++i)
        text += "question number " + std::to_string(i) + "\nanswer\n";
    std::string scrambled = text;
    ScrambleText(scrambled.data(), scrambled.size());
    std::size_t moved = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        moved += text[i] != scrambled[i];
    EXPECT_GT(moved, text.size() / 3);
    EXPECT_EQ(scrambled.find("question number"), std::string::npos);
}

}  // namespace
