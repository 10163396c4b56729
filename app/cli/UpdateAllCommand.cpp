/*
 * Updates each listed keyboard in turn and prints a table of the outcomes. runUpdateAllCommand
 * lists the keyboards once and sorts each one from that listing into unusable, unknown, up to date
 * or due. A due keyboard is locked and handed to updateChosenKeyboard, and installedNow lists the
 * bus again to read what it reports afterwards. Once one update is stopped, the remaining
 * keyboards are recorded as not started. Every row's exit code is folded into the worst by
 * severity, and that is the command's result.
 */
#include "app/cli/UpdateAllCommand.h"

#include "app/cli/CommandLine.h"
#include "app/cli/KeyboardScan.h"
#include "app/cli/UpdateCommand.h"
#include "app/cli/UpdateLock.h"
#include "gp/src/common/PrintableText.h"
#include "updater/KeyboardLock.h"
#include "vhl2/src/DevicePath.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// One row of the summary; the strings are already printable text, and exitCode feeds the overall
// result.
struct tOutcome {
    std::string serial;
    std::string model;
    std::string before;
    std::string after;
    std::string outcome;
    int exitCode = kExitOK;
};

// The rank of an exit code, 0 the mildest: kExitBusy ranks 2, and a code not in the table ranks 6,
// above every listed one, so an unexpected code counts as the worst.
int severity(int exitCode) {
    static constexpr std::array<int, 6> kMildToWorst = {
        kExitOK, kExitNoKeyboard, kExitBusy, kExitBootFailed, kExitUpdateFailed, kExitInterrupted};
    const auto at = std::find(kMildToWorst.begin(), kMildToWorst.end(), exitCode);
    return at == kMildToWorst.end() ? static_cast<int>(kMildToWorst.size())
                                    : static_cast<int>(at - kMildToWorst.begin());
}

std::string outcomeText(int exitCode) {
    switch (exitCode) {
    case kExitOK:
        return "updated";
    case kExitNoKeyboard:
        return "not found";
    case kExitBootFailed:
        return "no update mode";
    case kExitUpdateFailed:
        return "failed";
    case kExitBusy:
        return "busy";
    case kExitInterrupted:
        return "stopped";
    default:
        return "error " + std::to_string(exitCode);
    }
}

// The serial number comes from the device: escaped as everywhere else it is printed.
std::string serialText(const tKeyboardEntry& k) {
    return k.info.serialNumber.empty() ? "-" : GP::printableText(GP::toUtf8(k.info.serialNumber));
}

// The columns a terminal gives the text: one a character, not one a byte.
std::size_t shownWidth(const std::string& utf8) {
    // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx): "é" is two bytes yet
    // counts as 1.
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// What the keyboard reports once its update is over: it has left the bus and
// come back since the first listing. Another keyboard of the same serial
// number is told apart by its model and, where the bus has one, its location;
// when that still leaves two, nothing is claimed.
std::string installedNow(const tKeyboardEntry& k) {
    std::vector<tKeyboardEntry> keyboards;
    // A fresh listing: the entry k comes from the first one and still holds the revision from
    // before the update.
    listKeyboards(keyboards);
    // An empty location, from a bus that gives none, turns off the location test below.
    const std::string location = VHL2::deviceLocation(k.handle.path);
    const tKeyboardEntry* found = nullptr;
    int matches = 0;
    for (const tKeyboardEntry& now : keyboards) {
        if (!now.opened || modelTag(now.info.productId) != modelTag(k.info.productId) ||
            now.info.serialNumber != k.info.serialNumber ||
            (!location.empty() && VHL2::deviceLocation(now.handle.path) != location))
            continue;
        found = &now;
        ++matches;
    }
    // No match or several matches both give "-" for the AFTER column.
    return matches == 1 ? GP::toUtf8(found->installed) : "-";
}

void printSummary(const std::vector<tOutcome>& outcomes) {
    const std::array<const char*, 5> headings = {"SERIAL", "MODEL", "BEFORE", "AFTER", "OUTCOME"};
    std::array<std::size_t, 5> widths{};
    for (std::size_t c = 0; c < headings.size(); ++c)
        widths[c] = shownWidth(headings[c]);
    for (const tOutcome& o : outcomes) {
        const std::array<const std::string*, 5> cells = {&o.serial, &o.model, &o.before, &o.after,
                                                         &o.outcome};
        for (std::size_t c = 0; c < cells.size(); ++c)
            widths[c] = std::max(widths[c], shownWidth(*cells[c]));
    }
    const auto row = [&](const std::array<std::string, 5>& cells) {
        std::string line;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            line += cells[c];
            if (c + 1 < cells.size())
                line += std::string(widths[c] - shownWidth(cells[c]) + 2, ' ');
        }
        std::printf("%s\n", line.c_str());
    };
    std::printf("\nSummary:\n");
    row({headings[0], headings[1], headings[2], headings[3], headings[4]});
    for (const tOutcome& o : outcomes)
        row({o.serial, o.model, o.before, o.after, o.outcome});
    std::fflush(stdout);
}

// The worse of two exit codes: stopped, failed, not in update mode, busy, not usable, done.
int worseExitCode(int a, int b) {
    // A tie keeps a, the outcome already recorded.
    return severity(b) > severity(a) ? b : a;
}

} // namespace

int runUpdateAllCommand(bool simulated) {
    std::vector<tKeyboardEntry> keyboards;
    // A failed listing is only warned about: whatever entries were found are still used.
    if (!listKeyboards(keyboards))
        std::fprintf(stderr, "tarn-firmware: the USB devices cannot be listed\n");
    if (keyboards.empty()) {
        std::printf("No TARN SERIES keyboard found.\n");
        return kExitNoKeyboard;
    }

    std::vector<tOutcome> outcomes;
    int worst = kExitOK;
    bool stopped = false;
    for (std::size_t i = 0; i < keyboards.size(); ++i) {
        const tKeyboardEntry& k = keyboards[i];
        tOutcome o;
        o.serial = serialText(k);
        o.model = k.opened ? modelTag(k.info.productId) : "-";
        o.before = k.opened ? GP::toUtf8(k.installed) : "-";
        o.after = o.before;
        if (stopped) {
            o.outcome = "not started";
        } else if (!k.opened) {
            std::fprintf(stderr, "A keyboard cannot be used: %s\n",
                         GP::printableText(k.error).c_str());
            o.outcome = "cannot be used";
            o.exitCode = kExitNoKeyboard;
        } else if (o.model.empty()) {
            o.model = "-";
            o.outcome = "unknown model";
            o.exitCode = kExitNoKeyboard;
        } else if (!k.updateAvailable && k.dfuProtocol != 2) {
            o.outcome = "up to date";
        } else {
            std::printf("\n[%zu/%zu] %s, serial number %s\n", i + 1, keyboards.size(),
                        o.model.c_str(), o.serial.c_str());
            std::fflush(stdout);
            // The lock lives for this iteration only, so it is released before the next keyboard
            // is locked.
            KeyboardLock lock;
            if (!lockKeyboardForUpdate(lock, GP::toUtf8(k.info.serialNumber),
                                       VHL2::deviceLocation(k.handle.path), simulated)) {
                o.exitCode = kExitBusy;
                o.outcome = "busy";
            } else {
                o.exitCode = updateChosenKeyboard(k, simulated);
                o.outcome = outcomeText(o.exitCode);
                // After an interrupt the stopped worker may still be busy with this keyboard, so
                // the bus is not listed again and every later keyboard is left alone.
                stopped = o.exitCode == kExitInterrupted;
                if (!stopped)
                    o.after = installedNow(k);
            }
        }
        worst = worseExitCode(worst, o.exitCode);
        outcomes.push_back(std::move(o));
    }
    printSummary(outcomes);
    return worst;
}
