/*
 * Tests the study app as the list of files StudyAppFiles makes from a few cards, and the icons
 * drawn by AppIconPng. AppOf builds the list and FileNamed picks a file from it, so that the page,
 * the manifest and the worker can be searched for the names and rules that tie them together. The
 * icon test unpacks the PNG by fixed offsets and looks at each pixel.
 */
#include "builder/render/study_app.h"

#include <gtest/gtest.h>
#include <libdeflate.h>

#include <memory>
#include <string>
#include <vector>

#include "builder/render/app_icon.h"
#include "builder/render/book_model.h"
#include "builder/render/study_page.h"
#include "core/card_store.h"
#include "tests/builder/builder_test_support.h"

namespace {

std::vector<FolderFile> AppOf(const std::vector<Card>& cards, std::string_view name = "deck") {
    const auto store = std::make_unique<CardStore>();
    FillCardStore(*store, cards);
    BookMetadata book;
    book.title = name;
    book.language = "fr";
    return StudyAppFiles(MakeBookModel(*store, name), book, "/quiz/deck");
}

// Returns a reference into files, so the list must outlive it. A missing name records a failure
// and the test goes on with an empty text.
const std::string& FileNamed(const std::vector<FolderFile>& files, std::string_view name) {
    for (const FolderFile& file : files) {
        if (file.name == name)
            return file.bytes;
    }
    // Static, so that the reference returned is still valid after the function ends.
    static const std::string none;
    ADD_FAILURE() << "no " << name;
    return none;
}

std::uint32_t BigEndianAt(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    // PNG numbers have their highest byte first: 00 00 02 00 gives 512. The cast to unsigned char
    // keeps a byte of 0x80 or more from turning negative and setting the higher bits.
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The rows of a PNG that AppIconPng made (one IDAT chunk), each a filter byte and RGB.
std::string IconPixels(const std::string& png, int& size) {
    // The width follows the 8-byte signature and the IHDR chunk's length and type, 4 bytes each: 8
    // + 4 + 4 = 16.
    size = static_cast<int>(BigEndianAt(png, 16));
    // IHDR takes 4 + 4 + 13 + 4 bytes after the signature, so the next chunk starts at 33, with
    // its type at 37 and its data at 41.
    const std::size_t idatLength = BigEndianAt(png, 33);
    EXPECT_EQ(png.substr(37, 4), "IDAT");
    const std::size_t rowBytes = 1 + static_cast<std::size_t>(size) * 3;
    std::string pixels(rowBytes * static_cast<std::size_t>(size), '\0');
    const std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)>
        decompressor(libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
    std::size_t actual = 0;
    EXPECT_EQ(libdeflate_zlib_decompress(decompressor.get(), png.data() + 41, idatLength,
                                         pixels.data(), pixels.size(), &actual),
              LIBDEFLATE_SUCCESS);
    // Given a place for the actual size, libdeflate also reports success when the output is
    // shorter than the buffer, so the length needs its own check.
    EXPECT_EQ(actual, pixels.size());
    return pixels;
}

TEST(StudyAppTest, TheWorkerComesLastAndNamesEveryOtherFileAndTheirVersion) {
    const std::vector<FolderFile> app = AppOf({{"la maison", "the house"}, {"le chat", "the cat"}});
    ASSERT_EQ(app.size(), 5u);
    EXPECT_EQ(app.back().name, kStudyAppWorker);
    const std::string& worker = app.back().bytes;
    // Stops before the last file, the worker itself, which need not name itself.
    for (std::size_t i = 0; i + 1 < app.size(); ++i)
        EXPECT_NE(worker.find("\"" + app[i].name + "\""), std::string::npos) << app[i].name;

    const auto version = [](const std::vector<FolderFile>& files) {
        const std::string& sw = files.back().bytes;
        // 13 is the length of the marker, up to and including the opening quote; the version runs
        // to the next quote.
        const std::size_t from = sw.find("APP_VERSION=\"") + 13;
        return sw.substr(from, sw.find('"', from) - from);
    };
    EXPECT_EQ(version(app).size(), 16u);
    // The same cards are the same version, byte for byte; one changed answer is a new one.
    const std::vector<FolderFile> same =
        AppOf({{"la maison", "the house"}, {"le chat", "the cat"}});
    for (std::size_t i = 0; i < app.size(); ++i)
        EXPECT_EQ(same[i].bytes, app[i].bytes) << app[i].name;
    const std::vector<FolderFile> edited =
        AppOf({{"la maison", "the home"}, {"le chat", "the cat"}});
    EXPECT_NE(version(edited), version(app));
}

TEST(StudyAppTest, ThePageNamesItsManifestAndIconAndItsPolicyLetsNothingElseLoad) {
    const std::vector<FolderFile> app = AppOf({{"q", "a"}}, "Capitals & <Co>");
    const std::string& page = FileNamed(app, kStudyAppPage);
    EXPECT_NE(page.find("<link rel=\"manifest\" href=\"manifest.webmanifest\">"),
              std::string::npos);
    const std::string policy = StudyPagePolicy(StudyPageForm::kInstalledApp);
    EXPECT_NE(page.find(policy), std::string::npos);
    EXPECT_NE(policy.find("default-src 'none'"), std::string::npos);
    EXPECT_NE(policy.find("worker-src 'self'"), std::string::npos);
    EXPECT_NE(policy.find("manifest-src 'self'"), std::string::npos);
    // Rules out every keyword of that kind, such as 'unsafe-inline' and 'unsafe-eval'.
    EXPECT_EQ(policy.find("unsafe"), std::string::npos);
    // Without a connect-src of its own, the policy falls back to default-src 'none' for
    // connections.
    EXPECT_EQ(policy.find("connect-src"), std::string::npos);
    EXPECT_EQ(policy.find("script-src 'self'"), std::string::npos);

    // The single file for the desktop names none of them.
    const std::string single = StudyPagePolicy();
    EXPECT_EQ(single.find("'self'"), std::string::npos);

    const std::string& manifest = FileNamed(app, kStudyAppManifest);
    // rfind from position 0 can match only at the start, so this is a prefix test. The name stands
    // in JSON, where & and < need no escape.
    EXPECT_EQ(manifest.rfind("{\"name\":\"Capitals & <Co>\",", 0), 0u) << manifest;
    for (const char* field : {"\"display\":\"standalone\"", "\"start_url\":\"index.html\"",
                              "\"scope\":\"./\"", "\"purpose\":\"maskable\""})
        EXPECT_NE(manifest.find(field), std::string::npos) << field;
}

// A launcher's mask may cut anything outside the central circle of 80% of the icon: the
// background fills the square to its edges, and every card pixel lies inside that circle.
TEST(StudyAppTest, IconsFillTheSquareAndKeepTheCardsInsideTheMasksSafeZone) {
    for (const int wanted : {kSmallAppIconSize, kLargeAppIconSize}) {
        const std::string png = AppIconPng(wanted);
        // Stops here if the signature is wrong, before IconPixels reads at fixed offsets.
        ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        int size = 0;
        const std::string pixels = IconPixels(png, size);
        ASSERT_EQ(size, wanted);
        const std::size_t rowBytes = 1 + static_cast<std::size_t>(size) * 3;
        // The + 1 steps over the row's filter byte. The bytes are taken as they stand, which gives
        // the colours only for rows with filter type 0.
        const auto rgb = [&](int x, int y) {
            return pixels.substr(
                static_cast<std::size_t>(y) * rowBytes + 1 + static_cast<std::size_t>(x) * 3, 3);
        };
        // The corner lies outside the central circle, so its colour must be the background's.
        const std::string background = rgb(0, 0);
        EXPECT_EQ(background, "\x1f\x5f\xa8");
        int cardPixels = 0;
        const double centre = size / 2.0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                if (rgb(x, y) == background)
                    continue;
                ++cardPixels;
                // Measures from the pixel's middle. With a size of 10 the radius is 4: pixel (1,
                // 5) gives 12.25 + 0.25 = 12.5, within 16, while (0, 5) gives 20.5 and lies
                // outside.
                const double dx = x + 0.5 - centre, dy = y + 0.5 - centre;
                ASSERT_LE(dx * dx + dy * dy, 0.4 * size * 0.4 * size) << x << "," << y;
            }
        }
        // An icon of background alone would pass the loop above, so the cards must cover more than
        // a fifth of the square.
        EXPECT_GT(cardPixels, size * size / 5);
    }
    // The sizes an icon can have, at both ends, and one past each.
    EXPECT_EQ(BigEndianAt(AppIconPng(1), 16), 1u);
    EXPECT_EQ(BigEndianAt(AppIconPng(kLargestAppIconSize), 16),
              static_cast<std::uint32_t>(kLargestAppIconSize));
    // A size out of range gives an empty string, not a PNG.
    EXPECT_EQ(AppIconPng(0), "");
    EXPECT_EQ(AppIconPng(kLargestAppIconSize + 1), "");
}

}  // namespace
