/*
 * Tests findVersionString, which reads "key=value" lines under bracketed table headers, and
 * readProgramVersionString, which reads the running program's own version data.
 */
#include "gp/src/common/VersionInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionInfoTest, FindsAStringOfATable) {
    const std::string data =
        "FileVersionNumber=1.1.2.110\r\n[000004b0]\r\nFileVersion=1.1.2 (R110)\r\n"
        "ProductVersion=1.1.2 (IA32)\n[040904b0]\nFileVersion=other\n";
    // Lines may end in CR LF or LF alone; a key is looked up only within its table, so FileVersion
    // under 040904b0 gives "other".
    EXPECT_EQ(GP::findVersionString(data, "000004b0", "FileVersion"), "1.1.2 (R110)");
    EXPECT_EQ(GP::findVersionString(data, "000004b0", "ProductVersion"), "1.1.2 (IA32)");
    EXPECT_EQ(GP::findVersionString(data, "040904b0", "FileVersion"), "other");
    EXPECT_EQ(GP::findVersionString(data, "000004b0", "InternalName"), std::nullopt);
    // An empty table name reads the lines before the first header.
    EXPECT_EQ(GP::findVersionString(data, "", "FileVersionNumber"), "1.1.2.110");
    EXPECT_EQ(GP::findVersionString("", "000004b0", "FileVersion"), std::nullopt);
}

#if TARN_HAS_VERSION_DATA
TEST(VersionInfoTest, ReadsBackFromTheProgramFile) {
    EXPECT_EQ(GP::readProgramVersionString("000004b0", "FileVersion"), "1.1.2 (R110)");
    EXPECT_EQ(GP::readProgramVersionString("000004b0", "OriginalFilename"), "TRN Firmware Updater");
}
#else
TEST(VersionInfoTest, AProgramWithoutVersionDataReportsFailure) {
    EXPECT_EQ(GP::readProgramVersionString("000004b0", "FileVersion"), std::nullopt);
}
#endif

} // namespace
