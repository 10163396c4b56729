/*
 * Copies every text and callback from the two start-up records into members; windowTitle is taken
 * from shortName, and applicationName keeps the raw pointer. Afterwards the version text is
 * overwritten with the program file's own FileVersion string when one can be read, so the built-in
 * version shows only as a fallback.
 */
#include "updater/UpdaterDescription.h"

#include "gp/src/common/VersionInfo.h"

UpdaterDescription::UpdaterDescription(const tTexts& texts, const tCallbacks& callbacks)
    : applicationName(texts.applicationName), deviceName_(texts.deviceName),
      productTag_(texts.productTag), productTag2_(texts.productTag2), shortName_(texts.shortName),
      caption_(texts.caption), rightsLine_(texts.rightsLine), version_(texts.version),
      contributors1_(texts.contributors1), contributors2_(texts.contributors2),
      contributors3_(texts.contributors3), contributors4_(texts.contributors4),
      contributors5_(texts.contributors5), windowTitle_(texts.shortName),
      instanceName_(texts.instanceName), scanForDevice_(callbacks.scanForDevice),
      enterUpdateMode_(callbacks.enterUpdateMode),
      findDeviceInUpdateMode_(callbacks.findDeviceInUpdateMode),
      startUpdate_(callbacks.startUpdate), getDeviceInfo_(callbacks.getDeviceInfo),
      isUpdateRunning_(callbacks.isUpdateRunning), onWindowCreated_(callbacks.onWindowCreated),
      stopUpdate_(callbacks.stopUpdate) {
    // When the read fails, version_ keeps texts.version.
    if (const auto fileVersion = GP::readProgramVersionString("000004b0", "FileVersion"))
        version_ = GP::fromUtf8(*fileVersion);
}
