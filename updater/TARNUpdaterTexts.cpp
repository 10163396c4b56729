/*
 * Holds the product's fixed strings and the wording for each updater state, and packs them into
 * the tTexts record that start-up gives to UpdaterDescription. The two state tables are indexed by
 * eUpdaterState, so the lookup functions check the index and return an empty string outside 0..6.
 * Texts with %1%, %2% or %3% are returned as they are; their callers fill in the placeholders.
 */
#include "updater/TARNUpdaterTexts.h"

const char16_t kTARNUpdaterCaption[] = u"TARN SERIES FIRMWARE UPDATER";
const char16_t kTARNUpdaterBuiltInVersion[] = u"1.1.2 (R110)";

const char16_t kKeyboardBusyText[] =
    u"Your %1% is already being updated by another program. Wait until that update has "
    u"finished, then try again.";
const char16_t kDisplayLostDuringUpdateText[] =
    u"The connection to the display was lost during the update. The update goes on; the "
    u"program ends when it has finished.";
const char16_t kWindowDestroyedDuringUpdateText[] =
    u"The window was closed by another program during the update. The update goes on; the "
    u"program ends when it has finished.";
const char16_t kSignalHeldText[] =
    u"An update is running: the program ends when it has finished. Stopping it now may leave "
    u"the keyboard in update mode; send the signal again to stop anyway.";
const char16_t kStoppedText[] = u"Stopped. The keyboard may still be in update mode: power-cycle "
                                u"it and run the update again.";

namespace {

// Kept as UTF-8 in the source, as the copyright sign is not ASCII. Short: the
// About box gives the rights line 48 pixels.
constexpr const char* kRightsLine = "\xC2\xA9 2026";

// Same order as eUpdaterState, so adding a state means adding a name here and a text below at the
// same index.
constexpr const char* kStateNames[kUpdaterStateCount] = {
    "WaitingForDevice", "UpToDate", "UpdateAvailable", "Updating",
    "BootFailed",       "Finished", "Failed",
};

// One text per state in eUpdaterState order; %1% appears in every text, while %2% and %3% appear
// only in the Failed text.
constexpr const char16_t* kStateTexts[kUpdaterStateCount] = {
    u"Please connect your %1% and click RESCAN.",
    u"Currently there is no newer firmware for your %1%.",
    u"A firmware update is available for your %1%. To update the firmware now, click UPDATE. To "
    u"update the firmware later, click QUIT.",
    u"Please stand by while your %1% is being updated and do not disconnect it from USB. This can "
    u"take up to 5 minutes to complete.",
    u"Your %1% failed to boot into firmware update mode and could not be properly updated. To boot "
    u"your %1% into firmware update mode, please power-cycle it and click RETRY.",
    u"The firmware of your %1% was successfully updated.",
    u"An error occurred while updating your %1% (error %2%). Please disconnect the %1%, unpower it "
    u"and quit the %3%. Then reconnect the %1%, restart %3% and try performing the update again. "
    u"Alternatively contact the VX Technical Support.",
};

} // namespace

// State 7 (kUpdaterStateCount) or -1 gives an empty string instead of reading past the table.
const char* updaterStateName(int state) {
    return state >= 0 && state < kUpdaterStateCount ? kStateNames[state] : "";
}

// Same guard as above; every table entry is filled, so this never returns null.
const char16_t* updaterStateText(int state) {
    return state >= 0 && state < kUpdaterStateCount ? kStateTexts[state] : u"";
}

UpdaterDescription::tTexts tarnUpdaterTexts() {
    UpdaterDescription::tTexts t;
    t.deviceName = u"TARN SERIES Keyboard";
    t.productTag = u"TARN";
    t.productTag2 = u"TARN";
    t.shortName = u"TRN Firmware Updater";
    // Both caption and applicationName come from kTARNUpdaterCaption; applicationName is a raw
    // pointer to that static array, so it stays valid for the whole run.
    t.caption = kTARNUpdaterCaption;
    // The rights line is kept as UTF-8 bytes, so it goes through GP::fromUtf8 instead of being
    // assigned like the UTF-16 literals around it.
    t.rightsLine = GP::fromUtf8(kRightsLine);
    // This is only a fallback: the UpdaterDescription constructor replaces it with the program
    // file's own version when it can read one.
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
