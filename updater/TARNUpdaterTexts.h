#pragma once

#include "updater/UpdaterDescription.h"

// The product's own texts, as start-up puts them into the UpdaterDescription
// (the window and tarn-firmware both build their record from these).
constexpr const char16_t* kTARNUpdaterCaption = u"TARN SERIES FIRMWARE UPDATER";
constexpr const char16_t* kTARNUpdaterBuiltInVersion = u"1.1.2 (R110)";

// Every text field, with the built-in version; `applicationName` points at
// kTARNUpdaterCaption.
UpdaterDescription::tTexts tarnUpdaterTexts();
