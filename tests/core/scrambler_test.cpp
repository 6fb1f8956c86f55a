#include "core/scrambler.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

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

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The exact bytes that files already written hold: a change to the passes or to their
// loops that alters the format fails here even when it still round-trips.
TEST(Scrambler, KeepsTheFormatOfWrittenFiles) {
    std::string longText = "QA* Long\n\n";
    for (int card = 0; longText.size() < 392; ++card)
        longText += "card " + std::to_string(card) + " text\n";
    longText.resize(392);
    const struct {
        const char* name;
        std::string text;
        std::string scrambledHex;
    } cases[] = {
        // 37 bytes: the length-dependent offset is 0, so that pass changes nothing.
        {"small quiz, length-dependent offset 0", "QA* Pets\nsecret77\ndog\nHund\ncat\nKatze\n",
         "51412a20506574730a7363653772377467656f646e0a7548610a630a61644b0a7474657a0a"},
        {"UTF-8 card, offset 28",
         "QA* Colours\nblue sky\nred\nrot\ngreen\ngr\xC3\xBCn\nyellow\ngelb\nwhite\nweiss\n",
         "51412a20436f6c6f7572730a206265750a6c796b0a7362650a72746f657265727265670a0a6e6ebc"
         "6cc36c6567790a770a6f646c746569686577770a696773730a"},
        // Long enough for the far pass; offset 22 is a multiple of its stride, so the
        // length-dependent swaps chain.
        {"392 bytes, chained offset 22", longText,
         "51412a204c6f6e670a0a6174207264207464786572327263200a31202064786572656164200a3220"
         "7464326578746163202033207464786465746163200a34207464746572746163200a352074207865"
         "72746163200a36203864786572746163200a370a7464786572746163200a30207464786572746163"
         "200a392074647865727461630a0a3120786465746120633131742064657274206331747420786472"
         "746120320a20747864657261206333312020786572746163340a3178786465746120630a31746464"
         "6572742063350a7420656472746120360a31747865657261206337317420787272746163380a3120"
         "786474746120630a317420646561742063390a7420786472616120300a3274786465722020633132"
         "7420786572746363320a3220786465746134630a327420646572742035330a74207864727461200a"
         "0a3274786465726120637432742078657274616336743220783065746120630a7474206465727474"
         "63370a2020786372746120380a786178646572610a633932746378720a746163"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        ScrambleText(text.data(), text.size());
        EXPECT_EQ(text, FromHex(c.scrambledHex)) << c.name;
        UnscrambleText(text.data(), text.size());
        EXPECT_EQ(text, c.text) << c.name;
    }
}

// The format's swap rule, one position at a time: the scrambler's loops, which swap several
// pairs at once, must visit exactly these positions at every length.
void ScrambleOneSwapAtATime(std::string& text) {
    constexpr std::size_t kStrides[4] = {2, 4, 7, 11};
    const std::size_t length = text.size();
    const std::size_t offsets[4] = {1, 5, 331, length % 37};
    const std::size_t lineFeed = text.find('\n');
    const std::size_t protectedEnd = lineFeed == std::string::npos ? 0 : lineFeed;
    for (std::size_t pass = 0; pass < 4; ++pass) {
        for (std::size_t j = 0; j < length; ++j) {
            if (j > protectedEnd && j % kStrides[pass] == 0 && j + offsets[pass] < length)
                std::swap(text[j], text[j + offsets[pass]]);
        }
    }
}

TEST(Scrambler, SwapsExactlyWhereTheRuleSays) {
    std::mt19937 random(11);
    for (std::size_t length = 0; length <= 1500; ++length) {
        for (const std::size_t lineFeed :
             {std::size_t{0}, std::size_t{5}, std::size_t{8}, length / 3, std::string::npos}) {
            std::string text = RandomText(random, length, false);
            if (lineFeed < length)
                text[lineFeed] = '\n';
            std::string expected = text;
            ScrambleOneSwapAtATime(expected);
            ScrambleText(text.data(), text.size());
            ASSERT_EQ(text, expected) << "length " << length << ", line feed at " << lineFeed;
        }
    }
}

// Where each byte of the scrambled text came from. A text of distinct 16-bit indices
// cannot be built from bytes, so the low and the high byte of each index travel in two
// texts with the same header.
std::vector<std::size_t> SourcePositions(const std::string& header, std::size_t bodyLength) {
    std::string low = header + '\n', high = header + '\n';
    for (std::size_t i = 0; i < bodyLength; ++i) {
        const std::size_t position = header.size() + 1 + i;
        low.push_back(static_cast<char>(position & 0xFF));
        high.push_back(static_cast<char>(position >> 8));
    }
    ScrambleText(low.data(), low.size());
    ScrambleText(high.data(), high.size());
    std::vector<std::size_t> sources(low.size());
    for (std::size_t k = header.size() + 1; k < low.size(); ++k) {
        sources[k] = static_cast<unsigned char>(low[k]) |
                     static_cast<std::size_t>(static_cast<unsigned char>(high[k])) << 8;
    }
    return sources;
}

TEST(Scrambler, MovesAtLeastHalfOfEveryTextAfterTheHeader) {
    // Header lines of several lengths: which positions a pass visits depends on where the
    // first line feed lies.
    for (const std::size_t headerLength : {3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 13u, 30u, 77u, 254u}) {
        const std::string header = "QA*" + std::string(headerLength - 3, 'h');
        for (std::size_t bodyLength = 16; bodyLength <= 4096; ++bodyLength) {
            const std::vector<std::size_t> sources = SourcePositions(header, bodyLength);
            std::size_t moved = 0;
            for (std::size_t k = header.size() + 1; k < sources.size(); ++k)
                moved += sources[k] != k;
            ASSERT_GE(2 * moved, bodyLength)
                << "header " << headerLength << " bytes, text " << bodyLength << " bytes";
        }
    }
}

std::string RandomPrintable(std::mt19937& random, std::size_t length) {
    std::string text(length, ' ');
    for (char& byte : text)
        byte = static_cast<char>(' ' + random() % 95);
    return text;
}

// What the kind is for: a merged quiz of any size shows neither its password nor any card
// line in a text editor.
TEST(Scrambler, HidesThePasswordAndEveryCardLineOfAnyQuiz) {
    std::mt19937 random(8);
    for (int quiz = 0; quiz < 600; ++quiz) {
        const std::string password = RandomPrintable(random, 4 + random() % 13);
        std::string text = "QA* " + RandomPrintable(random, random() % 40) + "\n" + password + "\n";
        std::vector<std::string> lines;
        const int cards = 1 + static_cast<int>(random() % 60);
        for (int line = 0; line < 2 * cards; ++line) {
            lines.push_back(RandomPrintable(random, random() % 48));
            text += lines.back() + "\n";
        }
        ScrambleText(text.data(), text.size());
        ASSERT_EQ(text.find(password), std::string::npos)
            << "quiz " << quiz << ", password \"" << password << "\"";
        for (const std::string& line : lines) {
            if (line.size() >= 6) {
                ASSERT_EQ(text.find(line), std::string::npos)
                    << "quiz " << quiz << ", line \"" << line << "\"";
            }
        }
    }
}

}  // namespace
