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

// A PNG of the given size and colour type (6: RGBA, 2: RGB, 0: grey, all
// 8-bit) whose pixel data is `raw`, compressed.
std::string png(std::uint32_t width, std::uint32_t height, const std::string& raw,
                char colourType = 6) {
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
             reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
    packed.resize(packedSize);
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           chunk("IHDR", bigEndian32(width) + bigEndian32(height) + std::string(1, '\x08') +
                             std::string(1, colourType) + std::string(3, '\0')) +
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

// Every kind of PNG becomes the same straight ARGB words, whichever way it is read.
TEST(PictureTest, RgbaRgbAndGreyPicturesGiveTheirArgbWords) {
    struct tCase {
        char colourType;
        std::string rows; // filter byte, then the pixels of each row
        std::vector<std::uint32_t> argb;
    };
    const tCase cases[] = {
        {6,
         std::string("\0\x11\x22\x33\x44\xff\x00\x80\xff\0\x10\x20\x30\x00\xff\xff\xff\xff", 18),
         {0x44112233, 0xffff0080, 0x00102030, 0xffffffff}},
        {2,
         std::string("\0\x11\x22\x33\xff\x00\x80\0\x10\x20\x30\xff\xff\xff", 14),
         {0xff112233, 0xffff0080, 0xff102030, 0xffffffff}},
        {0,
         std::string("\0\x00\x80\0\x40\xff", 6),
         {0xff000000, 0xff808080, 0xff404040, 0xffffffff}},
    };
    for (const tCase& c : cases) {
        const std::string bytes = png(2, 2, c.rows, c.colourType);
        std::string error;
        auto picture = Picture::decodePng(reinterpret_cast<const unsigned char*>(bytes.data()),
                                          bytes.size(), &error);
        ASSERT_TRUE(picture) << int(c.colourType) << ": " << error;
        EXPECT_EQ(picture->pixels(), c.argb) << int(c.colourType);
    }
}

// A chunk whose CRC does not match is refused. The zlib stream's own
// checksum is not looked at: the chunk's CRC already covers those bytes.
TEST(PictureTest, ChunkCrcsAreCheckedTheZlibChecksumIsNot) {
    const std::string rows("\0\x11\x22\x33\x44\x55\x66\x77\x88", 9);
    std::string bytes = png(2, 1, rows);
    const std::size_t idat = bytes.find("IDAT");
    const std::uint32_t length =
        std::uint32_t(std::uint8_t(bytes[idat - 2])) << 8 | std::uint8_t(bytes[idat - 1]);
    std::string wrongCrc = bytes;
    wrongCrc[idat + 4 + length] ^= 0x01;
    EXPECT_EQ(decodeError(wrongCrc).rfind("corrupt PNG picture", 0), 0u) << decodeError(wrongCrc);

    // The last four bytes of the zlib stream are its checksum.
    std::string packed = bytes.substr(idat + 4, length);
    packed[length - 1] ^= 0x01;
    const std::string wrongAdler =
        bytes.substr(0, idat - 4) + chunk("IDAT", packed) + bytes.substr(idat + 4 + length + 4);
    EXPECT_EQ(decodeError(wrongAdler), "decoded");
}

// A picture decoded when used knows its size from the header alone; its
// pixels are those of the eager decoding, and a body that proves corrupt then
// is reported once and leaves the picture transparent.
TEST(PictureTest, APictureDecodedWhenUsedMatchesTheEagerOneOrReportsOnce) {
    const std::string rows("\0\x11\x22\x33\x44\x55\x66\x77\x88", 9);
    const std::string bytes = png(2, 1, rows);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::vector<std::string> failures;
    auto report = [&failures](const std::string& why) {
        failures.push_back(why);
    };
    auto lazy = Picture::decodePngWhenUsed(data, bytes.size(), nullptr, report);
    ASSERT_TRUE(lazy);
    EXPECT_EQ(lazy->width(), 2);
    EXPECT_EQ(lazy->withProperties({})->pixels(), Picture::decodePng(data, bytes.size())->pixels());
    EXPECT_TRUE(failures.empty());

    std::string corrupt = bytes;
    corrupt[corrupt.find("IEND") - 5] ^= 0x01; // the IDAT chunk's CRC
    const auto* broken = reinterpret_cast<const unsigned char*>(corrupt.data());
    auto unlucky = Picture::decodePngWhenUsed(broken, corrupt.size(), nullptr, report);
    ASSERT_TRUE(unlucky);
    EXPECT_EQ(unlucky->pixels(), std::vector<std::uint32_t>(2, 0u));
    EXPECT_EQ(unlucky->pixel(1, 0), 0u);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].rfind("corrupt PNG picture", 0), 0u) << failures[0];

    std::string error;
    EXPECT_FALSE(Picture::decodePngWhenUsed(data, 20, &error, report));
    EXPECT_EQ(error.rfind("not a PNG picture", 0), 0u) << error;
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
