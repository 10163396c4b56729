#include "updater/TARNUpdaterTexts.h"

const char16_t kTARNUpdaterCaption[] = u"TARN SERIES FIRMWARE UPDATER";
const char16_t kTARNUpdaterBuiltInVersion[] = u"1.1.2 (R110)";

namespace {

// Kept as UTF-8 in the source, as the copyright sign is not ASCII.
constexpr const char* kRightsLine = "\xC2\xA9 Vexmar. All rights reserved.";

} // namespace

UpdaterDescription::tTexts tarnUpdaterTexts() {
    UpdaterDescription::tTexts t;
    t.deviceName = u"TARN SERIES Keyboard";
    t.productTag = u"TARN";
    t.productTag2 = u"TARN";
    t.shortName = u"TRN Firmware Updater";
    t.caption = kTARNUpdaterCaption;
    t.rightsLine = GP::fromUtf8(kRightsLine);
    t.version = kTARNUpdaterBuiltInVersion;
    t.contributors1 = u"Firmware: the TARN SERIES hardware team";
    t.contributors2 = u"Update logic and USB: the Vexmar desktop team";
    t.contributors3 = u"Design: the Vexmar product design group";
    t.contributors4 = u"Testing: the Vexmar quality group";
    t.contributors5 = u"";
    t.instanceName = u"TARNUpdater-040464B4-078C-4777-B81C-DB5F64A6C810";
    t.applicationName = kTARNUpdaterCaption;
    return t;
}
