/*
 * Runs the command-line update of one keyboard in the steps the window takes: choose and lock a
 * keyboard, check the built-in firmware, open it, switch it to update mode, run the update worker
 * while drawing progress, then scan again to verify the revision. runUpdateCommand chooses and
 * locks, updateChosenKeyboard passes over unknown or up-to-date keyboards, and UpdateRun does the
 * rest. Threads that may outlive a stopped run hold the run or its progress bar through shared
 * pointers, so UpdateRun must be created by make_shared. Ctrl-C presses are counted by an
 * InterruptWatch: one press warns, two stop.
 */
#include "app/cli/UpdateCommand.h"

#include "app/cli/CommandLine.h"
#include "app/cli/InterruptWatch.h"
#include "app/cli/KeyboardScan.h"
#include "app/cli/ProgressBar.h"
#include "app/cli/Terminal.h"
#include "app/cli/UpdateLock.h"
#include "gp/src/common/Clock.h"
#include "gp/src/common/PrintableText.h"
#include "updater/FirmwareCatalogue.h"
#include "updater/KeyboardLock.h"
#include "updater/SleepInhibitor.h"
#include "updater/TARNUpdaterTexts.h"
#include "updater/TARNUpdaterUpgradeLogic.h"
#include "vhl2/src/DevicePath.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

namespace {

// The texts the window shows, from the same record.
const UpdaterDescription::tTexts& texts() {
    // Built once on first use and shared by every later call.
    static const UpdaterDescription::tTexts instance = tarnUpdaterTexts();
    return instance;
}

// The polling period of the waits below; kRescanWait is the pause before the single retry of the
// scan after the update.
constexpr std::chrono::milliseconds kTick(40);
constexpr std::chrono::milliseconds kRescanWait(5000);

void say(const std::u16string& text) {
    std::printf("%s\n", GP::toUtf8(text).c_str());
    std::fflush(stdout);
}

void sayState(const char16_t* pattern, int status = 0) {
    // The pattern's %1% takes the device name, %2% the status number and %3% the short name;
    // callers without a status get 0.
    say(GP::formatText(pattern, {texts().deviceName, GP::toString(status), texts().shortName}));
}

void printKeyboard(const tKeyboardEntry& k, bool simulated) {
    std::printf("Found %s %s%s in %s mode, serial number %s\n",
                GP::toUtf8(texts().deviceName).c_str(), modelTag(k.info.productId).c_str(),
                simulated ? " (simulated)" : "", modeName(k.dfuProtocol).c_str(),
                k.info.serialNumber.empty()
                    ? "-"
                    : GP::printableText(GP::toUtf8(k.info.serialNumber)).c_str());
    std::printf("  Installed firmware: %s\n  Newest firmware:    %s\n",
                GP::toUtf8(k.installed).c_str(), GP::toUtf8(k.newest).c_str());
}

// Chooses the keyboard to update; nothing when the choice is not clear.
const tKeyboardEntry* chooseKeyboard(const std::vector<tKeyboardEntry>& keyboards,
                                     const std::optional<std::string>& serial, int& exitCode) {
    // Keyboards that could not be opened are reported and left out of the choice.
    std::vector<const tKeyboardEntry*> usable;
    for (const tKeyboardEntry& k : keyboards) {
        if (k.opened)
            usable.push_back(&k);
        else
            std::fprintf(stderr, "A keyboard cannot be used: %s\n",
                         GP::printableText(k.error).c_str());
    }
    // With a serial given, the first usable keyboard whose serial matches it exactly is taken;
    // none matching sets kExitNoKeyboard.
    if (serial) {
        for (const tKeyboardEntry* k : usable)
            if (GP::toUtf8(k->info.serialNumber) == *serial)
                return k;
        std::printf("No TARN SERIES keyboard with serial number %s found.\n",
                    GP::printableText(*serial).c_str());
        exitCode = kExitNoKeyboard;
        return nullptr;
    }
    // Without a serial, one usable keyboard is taken; none gives kExitNoKeyboard and several give
    // kExitUsage, after their serials are listed.
    if (usable.size() == 1)
        return usable.front();
    if (usable.empty()) {
        sayState(u"Please connect your %1% and run the update again.");
        exitCode = kExitNoKeyboard;
        return nullptr;
    }
    std::printf("Several keyboards are connected; choose one with --serial:\n");
    for (const tKeyboardEntry* k : usable)
        std::printf("  %s  serial %s\n", modelTag(k->info.productId).c_str(),
                    GP::printableText(GP::toUtf8(k->info.serialNumber)).c_str());
    exitCode = kExitUsage;
    return nullptr;
}

// One update of one keyboard; it must be owned by a shared_ptr, since enterUpdateMode hands
// shared_from_this to its thread.
class UpdateRun : public std::enable_shared_from_this<UpdateRun> {
public:
    // logic_ is declared before description_, so it already exists when its callbacks are taken;
    // reordering the fields would break that. The bar draws for a person only when standard output
    // is a terminal.
    explicit UpdateRun(const tKeyboardEntry& keyboard)
        : keyboard_(keyboard), description_(texts(), logic_.callbacks()),
          progress_(std::make_shared<ProgressBar>(standardOutputIsTerminal())) {}

    int run() {
        // A missing catalogue entry skips the checksum test; only an entry that fails it stops the
        // run, before anything is sent.
        const FirmwareCatalogueEntry* firmware = findFirmware(keyboard_.info.productId);
        if (firmware && !firmwareIntact(*firmware)) {
            std::printf("The firmware built into this program is damaged: it no longer matches "
                        "the checksum recorded when the program was built. Nothing was sent to "
                        "the keyboard. Please install the updater again.\n");
            return kExitUpdateFailed;
        }
        // An empty string means the keyboard opened.
        const std::string failure = openKeyboard(logic_, keyboard_.handle);
        if (!failure.empty()) {
            std::printf("The keyboard cannot be opened: %s\n", failure.c_str());
            return kExitNoKeyboard;
        }
        // As the window does after its scan: this decides whether the auxiliary image is due.
        VHL2::USBDeviceInfo info;
        GP::String installed, newest;
        bool available = false;
        description_.getDeviceInfo()(info, installed, newest, available);

        std::printf("Entering firmware update mode...\n");
        std::fflush(stdout);
        const std::optional<bool> entered = enterUpdateMode();
        if (!entered)
            return stopped();
        if (!*entered) {
            sayState(u"Your %1% failed to boot into firmware update mode and could not be properly "
                     u"updated. To boot your %1% into firmware update mode, please power-cycle it "
                     u"and run the update again.");
            return exitCodeForState(kStateBootFailed);
        }
        // A second Ctrl-C that arrived after enterUpdateMode's last check still stops the run
        // here, before the worker starts.
        if (interrupts_->count() >= 2)
            return stopped();

        sayState(updaterStateText(kStateUpdating));
        // The worker may outlive this run (the user stopped it), so it shares the bar.
        logic_.setProgressObserver(
            [progress = progress_](const VHL2::tTransferProgress& p) { progress->update(p); });
        // Written by the worker and read by waitForWorker.
        UpdateStatus status;
        {
            // Sleep and shutdown are held off only while the worker runs; the scope closes on
            // every return inside it, before the verification.
            SleepInhibitor inhibitor("tarn-firmware",
                                     "Updating the firmware of a TARN SERIES keyboard");
            // A refused start reports the status as its error number and ends the run.
            if (!description_.startUpdate()(status)) {
                sayState(u"An error occurred while updating your %1% (error %2%).", status.get());
                return kExitUpdateFailed;
            }
            if (!waitForWorker(status))
                return stopped();
        }
        // Closes any open progress line so the following messages start on their own line.
        progress_->finish();
        // The keyboard is restarting on its own now: Ctrl-C may end the check as usual.
        interrupts_.reset();

        // Any end but kDone is a failure carrying that status.
        if (status.get() != UpdateStatus::kDone)
            return failed(status.get());
        return verify();
    }

private:
    // The switch takes seconds while the keyboard leaves the bus and comes back:
    // it runs beside this thread, so that Ctrl-C is answered at once. Nothing
    // when the user stopped it; the switch then goes on with this run kept alive.
    std::optional<bool> enterUpdateMode() {
        // -1 while the switch runs, then 1 or 0; shared so that the thread can still store into it
        // after a detach.
        auto result = std::make_shared<std::atomic<int>>(-1);
        // The thread holds the run itself, so logic_ and description_ stay alive if this call
        // returns first.
        std::thread entering([self = shared_from_this(), result] {
            result->store(self->description_.enterUpdateMode()() ? 1 : 0);
        });
        bool warned = false;
        while (result->load() < 0) {
            std::this_thread::sleep_for(kTick);
            const int interrupts = interrupts_->count();
            if (interrupts >= 2) {
                // Detached, the thread carries on by itself while the caller gets
                // kExitInterrupted.
                entering.detach();
                return std::nullopt;
            }
            if (interrupts == 1 && !warned) {
                warned = true;
                std::printf("The keyboard is switching to update mode: stopping now may leave it "
                            "in update mode. Press Ctrl-C again to stop anyway.\n");
                std::fflush(stdout);
            }
        }
        entering.join();
        return result->load() == 1;
    }

    // Polls the status as the window's tick does. False when the user stopped it.
    bool waitForWorker(const UpdateStatus& status) {
        // The worker alone touches the keyboard now: the restart is told by the
        // end of the last image it sends.
        const auto lastImage = logic_.sendAuxImage() ? VHL2::tTransferProgress::kVendorWrite
                                                     : VHL2::tTransferProgress::kDfuDownload;
        bool restarting = false;
        int warned = 0;
        while (status.get() == UpdateStatus::kRunning) {
            std::this_thread::sleep_for(kTick);
            progress_->draw();
            const int interrupts = interrupts_->count();
            if (interrupts >= 2) {
                progress_->finish();
                description_.stopUpdate()();
                return false;
            }
            // !warned++ is true only the first time, so the warning is printed once however many
            // ticks see one interrupt.
            if (interrupts == 1 && !warned++) {
                progress_->finish();
                std::printf("An update is running: stopping now may leave the keyboard in update "
                            "mode. Press Ctrl-C again to stop anyway.\n");
            }
            // The final report of the last image means the keyboard is now restarting; restarting
            // keeps the message to one.
            if (!restarting && progress_->completed(lastImage)) {
                progress_->finish();
                std::printf("Restarting the keyboard...\n");
                std::fflush(stdout);
                restarting = true;
            }
        }
        return true;
    }

    // The logic's scan after an update opens only the keyboard that was updated.
    int verify() {
        std::printf("Checking the installed firmware...\n");
        std::fflush(stdout);
        // A failed scan is retried once after kRescanWait, giving the keyboard time to come back
        // on the bus.
        if (!description_.scanForDevice()()) {
            GP::sleepInterruptible(kRescanWait);
            if (!description_.scanForDevice()()) {
                if (logic_.updatedDeviceAmbiguous())
                    std::printf("Another keyboard of the same model and serial number cannot be "
                                "told apart from the updated one, so the result could not be "
                                "verified.\n");
                else
                    std::printf("The updated keyboard was not found again on its own, so the "
                                "result could not be verified.\n");
                // The update itself ended as kDone; what failed is the check, so that status is
                // shown.
                return failed(UpdateStatus::kDone);
            }
        }
        VHL2::USBDeviceInfo info;
        GP::String installed, newest;
        bool available = false;
        description_.getDeviceInfo()(info, installed, newest, available);
        std::printf("  Installed firmware: %s\n", GP::toUtf8(installed).c_str());
        // A keyboard ahead of us in one image shows other texts, yet needs nothing more.
        if (available)
            return failed(UpdateStatus::kDone);
        sayState(updaterStateText(kStateFinished));
        return exitCodeForState(kStateFinished);
    }

    int failed(int status) {
        sayState(updaterStateText(kStateFailed), status);
        return exitCodeForState(kStateFailed);
    }

    int stopped() {
        std::printf("Stopped. The keyboard may still be in update mode: power-cycle it and run "
                    "the update again.\n");
        return kExitInterrupted;
    }

    // A copy of the caller's entry, so a detached run does not depend on the caller's listing.
    const tKeyboardEntry keyboard_;
    TARNUpdaterUpgradeLogic logic_;
    const UpdaterDescription description_;
    std::shared_ptr<ProgressBar> progress_;
    // Counting starts when the run is built and ends when the watch is reset after the worker.
    std::optional<InterruptWatch> interrupts_{std::in_place};
};

} // namespace

int runUpdateCommand(const std::optional<std::string>& serial, bool simulated) {
    // With the serial number known, the lock comes before the keyboards are
    // opened: its holder is talking to the keyboard.
    KeyboardLock lock;
    // With a serial given, the lock key has no location; without one, the chosen keyboard's serial
    // and location are locked after the listing.
    if (serial && !lockKeyboardForUpdate(lock, *serial, {}, simulated))
        return kExitBusy;
    std::vector<tKeyboardEntry> keyboards;
    if (!listKeyboards(keyboards))
        std::fprintf(stderr, "tarn-firmware: the USB devices cannot be listed\n");
    int exitCode = kExitOK;
    const tKeyboardEntry* chosen = chooseKeyboard(keyboards, serial, exitCode);
    if (!chosen)
        return exitCode;
    if (!serial && !lockKeyboardForUpdate(lock, GP::toUtf8(chosen->info.serialNumber),
                                          VHL2::deviceLocation(chosen->handle.path), simulated))
        return kExitBusy;
    return updateChosenKeyboard(*chosen, simulated);
}

int updateChosenKeyboard(const tKeyboardEntry& keyboard, bool simulated) {
    const tKeyboardEntry* chosen = &keyboard;
    printKeyboard(*chosen, simulated);
    if (modelTag(chosen->info.productId).empty()) {
        std::printf("This keyboard model is not known to this updater.\n");
        return kExitNoKeyboard;
    }
    // The same due test as in runUpdateAllCommand: a dfuProtocol of 2 is updated even with nothing
    // newer reported.
    if (!chosen->updateAvailable && chosen->dfuProtocol != 2) {
        sayState(updaterStateText(kStateUpToDate));
        return exitCodeForState(kStateUpToDate);
    }
    // make_shared is required, since run() reaches shared_from_this; a detached thread may keep
    // the run alive after this returns.
    return std::make_shared<UpdateRun>(*chosen)->run();
}
