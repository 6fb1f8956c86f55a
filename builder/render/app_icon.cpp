/*
 * Paints the icon pixel by pixel from a few rounded rectangles and packs the result as a PNG.
 * AppIconPng maps the samples of a pixel onto the 100-unit square, asks PixelAt for the colour at
 * each and averages the answers into rows of RGB bytes. The rows are compressed as one zlib
 * stream, which AppendChunk then wraps between the header and end chunks. The drawing does not
 * depend on the size asked for, so a changed box changes the icon at all sizes.
 */
#include "builder/render/app_icon.h"

#include <libdeflate.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace {

struct Colour {
    std::uint8_t red, green, blue;
};

// The study page's accent colour, its card colour and the page colour under the cards.
constexpr Colour kBackground{0x1f, 0x5f, 0xa8};
constexpr Colour kFrontCard{0xff, 0xff, 0xff};
constexpr Colour kBackCard{0xb8, 0xcf, 0xea};
constexpr Colour kLine{0x1f, 0x5f, 0xa8};

// A rectangle in units of a 100-unit square; the cards stay inside the central circle of
// 80% of the square, the safe zone that every launcher mask leaves whole.
struct Box {
    double left, top, right, bottom, radius;
};
constexpr Box kBack{30, 22, 76, 60, 5};
constexpr Box kFront{24, 36, 70, 74, 5};
// Two lines of text on the front card, drawn as bars.
constexpr std::array<Box, 2> kLines = {{{32, 49, 60, 53, 2}, {32, 60, 52, 64, 2}}};

bool Inside(const Box& box, double x, double y) {
    if (x < box.left || x >= box.right || y < box.top || y >= box.bottom)
        return false;
    // The point is measured from the nearest centre of a corner arc. Away from the corners a
    // coordinate is its own centre, so its distance is 0 and the straight edges alone decide. In
    // kBack, (31, 23) gets the centre (35, 27): 16 + 16 = 32 exceeds 25, so the point is outside
    // the curve.
    const double cornerX = x < box.left + box.radius    ? box.left + box.radius
                           : x > box.right - box.radius ? box.right - box.radius
                                                        : x;
    const double cornerY = y < box.top + box.radius      ? box.top + box.radius
                           : y > box.bottom - box.radius ? box.bottom - box.radius
                                                         : y;
    const double dx = x - cornerX;
    const double dy = y - cornerY;
    return dx * dx + dy * dy <= box.radius * box.radius;
}

// The first hit wins, so the order of the tests is the stacking order. At (65, 50), which lies in
// both cards, the front card shows.
Colour PixelAt(double x, double y) {
    for (const Box& line : kLines) {
        if (Inside(line, x, y))
            return kLine;
    }
    if (Inside(kFront, x, y))
        return kFrontCard;
    if (Inside(kBack, x, y))
        return kBackCard;
    return kBackground;
}

void AppendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xff);
}

// The length counts the data alone, while the CRC covers the type and the data but not the length;
// typeAt marks where the CRC begins. An empty chunk still has its type summed.
void AppendChunk(std::string& png, std::string_view type, std::string_view data) {
    AppendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = png.size();
    png += type;
    png += data;
    const std::uint32_t crc = libdeflate_crc32(0, png.data() + typeAt, png.size() - typeAt);
    AppendBigEndian(png, crc);
}

struct CompressorFree {
    void operator()(libdeflate_compressor* compressor) const {
        libdeflate_free_compressor(compressor);
    }
};

}  // namespace

std::string AppIconPng(int size) {
    if (size < 1 || size > kLargestAppIconSize)
        return {};
    const auto side = static_cast<std::size_t>(size);
    const std::size_t rowBytes = 1 + side * 3;  // a filter byte, then RGB
    std::vector<std::uint8_t> raw(rowBytes * side);
    // Each pixel is the mean of a 4 × 4 grid of samples, so the rounded corners are smooth.
    constexpr int kSamples = 4;
    for (std::size_t row = 0; row < side; ++row) {
        std::uint8_t* out = raw.data() + row * rowBytes;
        *out++ = 0;  // no filter
        for (std::size_t column = 0; column < side; ++column) {
            unsigned red = 0, green = 0, blue = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double x = (static_cast<double>(column) + (sx + 0.5) / kSamples) * 100.0 /
                                     static_cast<double>(size);
                    const double y = (static_cast<double>(row) + (sy + 0.5) / kSamples) * 100.0 /
                                     static_cast<double>(size);
                    const Colour colour = PixelAt(x, y);
                    red += colour.red;
                    green += colour.green;
                    blue += colour.blue;
                }
            }
            // Half the count is added so that the division rounds to nearest. Nine white samples
            // and seven of the background sum to 3471 in blue: (3471 + 8) / 16 gives 217, where
            // plain division would give 216.
            constexpr unsigned kCount = kSamples * kSamples;
            *out++ = static_cast<std::uint8_t>((red + kCount / 2) / kCount);
            *out++ = static_cast<std::uint8_t>((green + kCount / 2) / kCount);
            *out++ = static_cast<std::uint8_t>((blue + kCount / 2) / kCount);
        }
    }

    const std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(
        libdeflate_alloc_compressor(12));
    if (!compressor)
        return {};
    std::string compressed(libdeflate_zlib_compress_bound(compressor.get(), raw.size()), '\0');
    const std::size_t compressedSize = libdeflate_zlib_compress(
        compressor.get(), raw.data(), raw.size(), compressed.data(), compressed.size());
    // A size of 0 means that the stream did not fit. Otherwise the string, allocated at the
    // worst-case bound, is cut to the bytes written, or the IDAT chunk would carry trailing zeros.
    if (compressedSize == 0)
        return {};
    compressed.resize(compressedSize);

    std::string header;
    AppendBigEndian(header, static_cast<std::uint32_t>(size));
    AppendBigEndian(header, static_cast<std::uint32_t>(size));
    header += std::string_view("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no interlace

    std::string png("\x89PNG\r\n\x1a\n", 8);
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", compressed);
    AppendChunk(png, "IEND", {});
    return png;
}
