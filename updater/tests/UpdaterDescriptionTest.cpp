/*
 * Checks that an UpdaterDescription made from the product texts and a logic's callbacks hands back
 * those texts. It also checks that its callbacks reach that logic. A second test shows where the
 * version text comes from and that the window title follows the short name.
 */
#include "updater/TARNUpdaterTexts.h"
#include "updater/TARNUpdaterUpgradeLogic.h"

#include <gtest/gtest.h>

namespace {

TEST(UpdaterDescriptionTest, CarriesTheProductTextsAndTheLogicsCallbacks) {
    TARNUpdaterUpgradeLogic logic;
    const UpdaterDescription d(tarnUpdaterTexts(), logic.callbacks());

    EXPECT_EQ(d.deviceName(), u"TARN SERIES Keyboard");
    EXPECT_EQ(d.productTag(), u"TARN");
    EXPECT_EQ(d.productTag2(), u"TARN");
    EXPECT_EQ(d.shortName(), u"TRN Firmware Updater");
    EXPECT_EQ(d.caption(), u"TARN SERIES FIRMWARE UPDATER");
    EXPECT_EQ(d.rightsLine().substr(0, 2), u"\u00A9 ");
    EXPECT_EQ(d.version(), u"1.1.2 (R110)");
    for (const GP::String& line :
         {d.contributors1(), d.contributors2(), d.contributors3(), d.contributors4()})
        EXPECT_FALSE(line.empty());
    EXPECT_EQ(d.contributors5(), u"");
    EXPECT_EQ(d.windowTitle(), u"TRN Firmware Updater");
    EXPECT_EQ(d.instanceName(), u"TARNUpdater-040464B4-078C-4777-B81C-DB5F64A6C810");
    EXPECT_EQ(d.applicationName, kTARNUpdaterCaption);

    // The callbacks reach this logic: no keyboard, nothing running.
    VHL2::USBDeviceInfo info;
    // installed and available start with values the call must overwrite; with no keyboard open,
    // only newest and available are checked.
    GP::String installed = u"-", newest;
    bool available = true;
    d.getDeviceInfo()(info, installed, newest, available);
    EXPECT_EQ(newest, u"69");
    EXPECT_FALSE(available);
    EXPECT_FALSE(d.isUpdateRunning()());
    UpdateStatus status;
    // With nothing scanned, startUpdate refuses and resets the status to kNotStarted.
    EXPECT_FALSE(d.startUpdate()(status));
    EXPECT_EQ(status.get(), UpdateStatus::kNotStarted);
}

TEST(UpdaterDescriptionTest, VersionIsTheProgramFilesOwnWhenItHasOne) {
    UpdaterDescription::tTexts texts = tarnUpdaterTexts();
    texts.version = u"built in";
    texts.shortName = u"Short";
    // Empty callbacks are enough because this test calls none of them.
    const UpdaterDescription d(texts, {});
#if TARN_HAS_VERSION_DATA
    EXPECT_EQ(d.version(), u"1.1.2 (R110)");
#else
    EXPECT_EQ(d.version(), u"built in");
#endif
    EXPECT_EQ(d.windowTitle(), u"Short");
}

} // namespace
