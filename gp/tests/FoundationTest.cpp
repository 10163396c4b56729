/*
 * Tests how initialize stores the application code, name and caption within their length limits,
 * which version pairs are accepted, and that a version mismatch goes through the fatal report and
 * leaves nothing initialized.
 */
#include "gp/src/common/Foundation.h"

#include "gp/src/common/FatalError.h"

#include <gtest/gtest.h>

namespace {

using namespace GP;

TEST(FoundationTest, KeepsCodeNameAndCaptionWithinLimits) {
    tFoundationSetup setup;
    setup.applicationCode = fourCharCode("QRVL");
    setup.applicationName = String(300, u'n');
    ASSERT_TRUE(initialize(setup));
    // The four characters are packed first to highest, so 'Q' (0x51) ends up in the top byte.
    EXPECT_EQ(applicationCode(), 0x5152564Cu);
    EXPECT_EQ(applicationName().size(), 255u);
    // Without its own caption the caption follows the name, cut to 255 characters; an explicit
    // caption keeps 256.
    EXPECT_EQ(applicationCaption().size(), 255u);

    setup.caption = String(300, u'c');
    initialize(setup);
    EXPECT_EQ(applicationCaption().size(), 256u);
    shutdown();

    initialize(tFoundationSetup{});
    EXPECT_EQ(applicationCaption(), u"Vexmar");
    shutdown();
}

TEST(FoundationTest, VersionHandshake) {
    EXPECT_TRUE(versionsAreCompatible(0x02030000, 0x000F0001));
    EXPECT_TRUE(versionsAreCompatible(0x02010000, 0x000F0001));
    EXPECT_FALSE(versionsAreCompatible(0x02040000, 0x000F0001));
    EXPECT_FALSE(versionsAreCompatible(0x03030000, 0x000F0001));
    EXPECT_FALSE(versionsAreCompatible(0x02030000, 0x000F0002));
}

TEST(FoundationTest, MismatchGoesToTheFatalReport) {
    setFatalReportThrows(true);
    tFoundationSetup setup;
    setup.builtForVersion = 0x03000000;
    // Throwing mode turns the mismatch report into an exception the test can catch instead of an
    // exit.
    EXPECT_THROW(initialize(setup), AssertionException);
    setFatalReportThrows(false);
    EXPECT_FALSE(isInitialized());
}

} // namespace
