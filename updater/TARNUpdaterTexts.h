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
