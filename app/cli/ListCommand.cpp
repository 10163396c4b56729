/*
 * Prints the keyboards that listKeyboards finds, as text or as JSON, and turns the result into an
 * exit code. Both printers use the same entries. One that could not be opened shows only its
 * location, path and reason. An opened one shows its model, mode, serial, firmware revisions and
 * whether an update is available.
 */
#include "app/cli/ListCommand.h"

#include "app/cli/CommandLine.h"
#include "app/cli/Json.h"
#include "app/cli/KeyboardScan.h"
#include "gp/src/common/PrintableText.h"
#include "vhl2/src/DevicePath.h"

#include <cstdio>

namespace {

// As Linux names the device: bus, then port path ("1-4.2"), as in /sys/bus/usb/devices.
std::string locationText(const tKeyboardEntry& k) {
    // A path with no known location shows as "-" in both the text and the JSON.
    const std::string location = VHL2::deviceLocation(k.handle.path);
    return location.empty() ? "-" : location;
}

void printText(const std::vector<tKeyboardEntry>& keyboards, bool simulated) {
    if (keyboards.empty()) {
        std::printf("No TARN SERIES keyboard found.\n");
        return;
    }
    for (const tKeyboardEntry& k : keyboards) {
        if (!k.opened) {
            std::printf("USB %s  %s: cannot be used: %s\n", locationText(k).c_str(),
                        GP::printableText(GP::toUtf8(k.handle.path)).c_str(),
                        GP::printableText(k.error).c_str());
            continue;
        }
        const std::string tag = modelTag(k.info.productId);
        // An opened keyboard takes two lines: its state, then its USB location and path; an empty
        // serial prints as "-" and an unknown product as "unknown model".
        std::printf("%s%s  %s mode  serial %s  installed %s  newest %s  %s\n"
                    "  USB %s  %s\n",
                    tag.empty() ? "unknown model" : tag.c_str(), simulated ? " (simulated)" : "",
                    modeName(k.dfuProtocol).c_str(),
                    k.info.serialNumber.empty()
                        ? "-"
                        : GP::printableText(GP::toUtf8(k.info.serialNumber)).c_str(),
                    GP::toUtf8(k.installed).c_str(), GP::toUtf8(k.newest).c_str(),
                    k.updateAvailable ? "update available" : "up to date", locationText(k).c_str(),
                    GP::printableText(GP::toUtf8(k.handle.path)).c_str());
    }
}

void printJson(const std::vector<tKeyboardEntry>& keyboards, bool simulated) {
    std::printf("{\"simulated\": %s, \"keyboards\": [", simulated ? "true" : "false");
    const char* separator = "";
    for (const tKeyboardEntry& k : keyboards) {
        // The separator is printed before each entry, so no comma trails the last one.
        std::printf("%s\n  {\"path\": %s, \"location\": %s", separator,
                    jsonString(GP::toUtf8(k.handle.path)).c_str(),
                    jsonString(locationText(k)).c_str());
        if (k.opened) {
            std::printf(", \"model\": %s, \"mode\": %s, \"serial\": %s, \"installed\": %s, "
                        "\"newest\": %s, \"updateAvailable\": %s}",
                        jsonString(modelTag(k.info.productId)).c_str(),
                        jsonString(modeName(k.dfuProtocol)).c_str(),
                        jsonString(GP::toUtf8(k.info.serialNumber)).c_str(),
                        jsonString(GP::toUtf8(k.installed)).c_str(),
                        jsonString(GP::toUtf8(k.newest)).c_str(),
                        k.updateAvailable ? "true" : "false");
        } else {
            // An unopened entry has no model, mode or revision fields, only path, location and
            // error.
            std::printf(", \"error\": %s}", jsonString(k.error).c_str());
        }
        separator = ",";
    }
    // The closing bracket gets its own line only after entries; no keyboards gives "keyboards":
    // [].
    std::printf("%s]}\n", keyboards.empty() ? "" : "\n");
}

} // namespace

int runListCommand(bool json, bool simulated) {
    std::vector<tKeyboardEntry> keyboards;
    // A failed listing is only warned about; whatever was gathered is still printed.
    if (!listKeyboards(keyboards))
        std::fprintf(stderr, "tarn-firmware: the USB devices cannot be listed\n");
    if (json)
        printJson(keyboards, simulated);
    else
        printText(keyboards, simulated);
    // Any entry, even one that cannot be used, counts as a keyboard found and gives kExitOK.
    return keyboards.empty() ? kExitNoKeyboard : kExitOK;
}
