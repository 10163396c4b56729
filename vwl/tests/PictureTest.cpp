#include "vwl/src/gfx/Picture.h"

#include <gtest/gtest.h>
#include <string>
#include <zlib.h>

namespace VWL {
namespace {

std::string bigEndian32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

std::string chunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const auto crc =
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return bigEndian32(static_cast<std::uint32_t>(data.size())) + body +
           bigEndian32(static_cast<std::uint32_t>(crc));
}

// An RGBA PNG of the given size whose pixel data is `raw`, compressed.
std::string png(std::uint32_t width, std::uint32_t height, const std::string& raw) {
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
             reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
    packed.resize(packedSize);
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           chunk("IHDR",
                 bigEndian32(width) + bigEndian32(height) + std::string("\x08\x06\0\0\0", 5)) +
           chunk("IDAT", packed) + chunk("IEND", "");
}

std::string decodeError(const std::string& bytes) {
    std::string error;
    auto picture = Picture::decodePng(reinterpret_cast<const unsigned char*>(bytes.data()),
                                      bytes.size(), &error);
    return picture ? "decoded" : error;
}

// A few dozen bytes that claim a huge picture are refused by their header,
// before the pixels are allocated.
TEST(PictureTest, AHeaderClaimingMoreThanItsDataCouldHoldIsRefused) {
    const std::string pixels(2 * (1 + 2 * 4), '\x7f');
    EXPECT_EQ(decodeError(png(2, 2,
                              std::string(1, '\0') + pixels.substr(0, 8) + std::string(1, '\0') +
                                  pixels.substr(0, 8))),
              "decoded");
    const std::string tiny(10, '\0');
    EXPECT_LT(png(16384, 16384, tiny).size(), 80u);
    EXPECT_EQ(decodeError(png(16384, 16384, tiny)).rfind("unsupported picture size", 0), 0u);
    EXPECT_EQ(decodeError(png(4096, 4096, tiny)).rfind("truncated PNG picture", 0), 0u);
    EXPECT_EQ(decodeError(png(1000, 1000, tiny)).rfind("truncated PNG picture", 0), 0u);
    EXPECT_EQ(decodeError(png(4097, 4097, tiny)).rfind("unsupported picture size", 0), 0u);
}

// A picture of `frames` frames, each `width` x `frameHeight` of one colour.
std::shared_ptr<Picture> framesOf(int width, int frameHeight,
                                  const std::vector<std::uint32_t>& colours) {
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t colour : colours)
        pixels.insert(pixels.end(), std::size_t(width) * frameHeight, colour);
    auto picture = Picture::fromPixels(width, frameHeight * int(colours.size()), pixels);
    tPictureProperties p;
    p.animations = int(colours.size());
    picture->setProperties(p);
    return picture;
}

bool allPixels(const Picture& picture, int top, int bottom, std::uint32_t argb) {
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != argb)
                return false;
    return true;
}

TEST(PictureAtScale, FramesAreScaledOneByOneWithTheirBorders) {
    auto picture = framesOf(4, 4, {0xFFFF0000, 0xFF0000FF});
    tPictureProperties p = picture->properties();
    p.fixedLeft = p.fixedRight = 2;
    p.fixedTop = 1;
    p.resizableHorizontally = p.resizableVertically = true;
    picture->setProperties(p);
    EXPECT_EQ(&picture->atScale(1), picture.get());

    const Picture& scaled = picture->atScale(1.5);
    EXPECT_EQ(&picture->atScale(1.5), &scaled) << "made once";
    EXPECT_EQ(scaled.width(), 6);
    EXPECT_EQ(scaled.frameCount(), 2);
    EXPECT_EQ(scaled.frameHeight(), 6);
    // No frame bleeds into the other, even with a filter wider than a pixel.
    EXPECT_TRUE(allPixels(scaled, 0, 6, 0xFFFF0000));
    EXPECT_TRUE(allPixels(scaled, 6, 12, 0xFF0000FF));
    EXPECT_EQ(scaled.properties().fixedLeft, 3);
    EXPECT_EQ(scaled.properties().fixedRight, 3);
    EXPECT_EQ(scaled.properties().fixedTop, 2); // 1.5 rounds up
    EXPECT_TRUE(scaled.properties().resizableHorizontally);
}

// From 1.5 on the @2x drawing is the nearer one; at 2 it is used as it is.
TEST(PictureAtScale, TheNearerDrawingIsResampled) {
    auto picture = framesOf(2, 2, {0xFFFF0000});
    picture->setDoubleResolution(framesOf(4, 4, {0xFF00FF00}));
    auto styled = picture->withProperties(picture->properties());
    ASSERT_TRUE(styled->doubleResolution());
    struct Case {
        double scale;
        int size;
        std::uint32_t colour;
    };
    for (const Case& c : {Case{1.25, 3, 0xFFFF0000}, Case{1.5, 3, 0xFF00FF00},
                          Case{2, 4, 0xFF00FF00}, Case{3, 6, 0xFF00FF00}}) {
        const Picture& scaled = styled->atScale(c.scale);
        EXPECT_EQ(scaled.width(), c.size) << c.scale;
        EXPECT_EQ(scaled.height(), c.size) << c.scale;
        EXPECT_TRUE(allPixels(scaled, 0, c.size, c.colour)) << c.scale;
    }
    EXPECT_EQ(&styled->atScale(2).pixels(), &styled->doubleResolution()->pixels());
}

} // namespace
} // namespace VWL
