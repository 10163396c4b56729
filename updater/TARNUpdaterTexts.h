#pragma once

#include "updater/UpdaterDescription.h"

// The product's own texts, as start-up puts them into the UpdaterDescription
// (the window and tarn-firmware both build their record from these).
// One object, so the application name can point at it.
extern const char16_t kTARNUpdaterCaption[];
extern const char16_t kTARNUpdaterBuiltInVersion[];

// Every text field, with the built-in version; `applicationName` points at
// kTARNUpdaterCaption.
UpdaterDescription::tTexts tarnUpdaterTexts();

// The states the updater shows, in the wizard's numbering.
enum eUpdaterState {
    kStateWaitingForDevice = 0,
    kStateUpToDate = 1,
    kStateUpdateAvailable = 2,
    kStateUpdating = 3,
    kStateBootFailed = 4,
    kStateFinished = 5,
    kStateFailed = 6,
    kUpdaterStateCount = 7,
};

// "WaitingForDevice", "UpToDate", ...; empty for a number outside the states.
const char* updaterStateName(int state);
// What the user reads in that state: %1% is the device name; the failure also
// has %2%, the update status, and %3%, the application's short name.
const char16_t* updaterStateText(int state);

// What the window shows when the keyboard's lock is held by another program
// (tarn-firmware, or a second window of another user): %1% is the device name.
extern const char16_t kKeyboardBusyText[];
// What the window writes to standard error when it ends during an update
// without a window to show it in; it ends once the update has.
extern const char16_t kDisplayLostDuringUpdateText[];
extern const char16_t kWindowDestroyedDuringUpdateText[];
extern const char16_t kSignalHeldText[];
extern const char16_t kStoppedText[];
