#include "gp/src/common/Resources.h"

#include <gtest/gtest.h>

namespace {

// The stylesheet is stored byte for byte: ASCII with CRLF line ends and no
// byte-order mark. A checkout that converted its line ends would show here.
TEST(StylesheetFile, IsAsciiWithCrlfLineEndsAndNoByteOrderMark) {
    const GP::BuiltInResource* sheet = GP::findResource("STYLESHEET", "FirmwareUpdaterStyles.txt");
    ASSERT_NE(sheet, nullptr);
    ASSERT_GT(sheet->size, 2u);
    const unsigned char* p = sheet->data;
    EXPECT_NE(p[0], 0xEF) << "byte-order mark";
    for (std::size_t i = 0; i < sheet->size; ++i) {
        unsigned char c = p[i];
        ASSERT_TRUE((c >= 0x20 && c < 0x7F) || c == '\t' || c == '\r' || c == '\n')
            << "byte " << int(c) << " at offset " << i;
        if (c == '\r') {
            ASSERT_TRUE(i + 1 < sheet->size && p[i + 1] == '\n') << "lone CR at offset " << i;
        }
        if (c == '\n') {
            ASSERT_TRUE(i > 0 && p[i - 1] == '\r') << "lone LF at offset " << i;
        }
    }
    EXPECT_EQ(p[sheet->size - 1], '\n');
}

} // namespace
