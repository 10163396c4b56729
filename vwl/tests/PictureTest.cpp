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

} // namespace
} // namespace VWL
