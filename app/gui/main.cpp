// tarn-updater: the updater's window.

#include "app/gui/TARNUpdaterAppModule.h"
#include "app/gui/UpdaterCommandLine.h"
#include "gp/src/common/CrashDump.h"
#include "gp/src/common/Log.h"
#include "gp/src/common/String.h"
#include "gp/src/common/VersionInfo.h"
#include "uia/src/EntryRoutine.h"
#include "updater/TARNUpdaterTexts.h"
#include "vhl2/sim/SimulatedBus.h"
#include "vhl2/src/Bus.h"
#include "vhl2/src/SystemBus.h"

#include <cstdio>

namespace {

// The program's one module, made before main runs.
TARNUpdaterAppModule theModule;

// Uses the version from the program's version resource when there is one, else the version built
// into the texts.
std::string versionText() {
    if (const auto fileVersion = GP::readProgramVersionString("000004b0", "FileVersion"))
        return *fileVersion;
    return GP::toUtf8(kTARNUpdaterBuiltInVersion);
}

// A crash leaves a small dump in the user's own state folder, for a bug report.
void enableCrashDumps() {
    const std::string folder = GP::crashDumpFolder("tarn-updater");
    // With no folder for the dumps, no crash handlers are installed at all.
    if (folder.empty())
        return;
    GP::tCrashDumpSettings settings;
    settings.folder = folder;
    settings.smallDumpPath = folder + "/tarn-updater.dmp";
    settings.selection = GP::kSmallDump;
    settings.messageCaption = kTARNUpdaterCaption;
    settings.messageText =
        GP::fromUtf8("The updater stopped because of an internal error. A report "
                     "for the maker was written to " +
                     settings.smallDumpPath + ".");
    GP::setCrashDumpSettings(settings);
    GP::installCrashHandlers();
}

} // namespace

int main(int argc, char** argv) {
    tUpdaterCommandLine commandLine;
    std::string error;
    // A parse error prints the message and the usage to standard error and returns 64, before any
    // setup.
    if (!parseUpdaterCommandLine(argc, argv, commandLine, error)) {
        std::fprintf(stderr, "tarn-updater: %s\n%s", error.c_str(), updaterUsageText());
        return kUpdaterExitUsage;
    }
    // --help wins over --version when both are given; neither of them sets up logging, crash dumps
    // or USB.
    if (commandLine.help) {
        std::fputs(updaterUsageText(), stdout);
        return kUpdaterExitOK;
    }
    if (commandLine.version) {
        std::printf("tarn-updater %s\n", versionText().c_str());
        return kUpdaterExitOK;
    }

    // TARN_LOG=UI.Wizard,VWL.Tree writes those channels to standard error.
    GP::enableLogChannelsFromEnvironment();
    enableCrashDumps();
    std::shared_ptr<VHL2::Bus> bus;
    if (commandLine.simulate) {
        // A description that cannot be read ends the program as a usage error, like a bad option.
        auto simulated = VHL2::SimulatedBus::fromDescription(*commandLine.simulate, error);
        if (!simulated) {
            std::fprintf(stderr, "tarn-updater: --simulate: %s\n", error.c_str());
            return kUpdaterExitUsage;
        }
        std::fprintf(stderr, "Using simulated keyboards (%s), not USB.\n",
                     commandLine.simulate->c_str());
        // The lambda shares ownership of the simulated bus, so the bus lives as long as the module
        // keeps this work.
        theModule.setTickWork([simulated] { return simulated->processDueEvents(); });
        // This is set before runEntryRoutine because the module's startUp copies the flag into its
        // lock key.
        theModule.setKeyboardsSimulated(true);
        bus = simulated;
    } else {
        // A USB failure is only reported; the program goes on with a null current bus.
        bus = VHL2::createSystemBus(error);
        if (!bus)
            std::fprintf(stderr, "tarn-updater: USB cannot be used: %s\n", error.c_str());
    }
    VHL2::setCurrentBus(bus);

    UIA::tEntrySetup setup;
    // These are the files a second start hands to an already running instance.
    setup.arguments = commandLine.files;
    // With no display, this prints why, points to the command-line updater and returns
    // kUpdaterExitNoDisplay, which is 2.
    setup.onNoDisplay = [](const std::string& reason) {
        std::fprintf(stderr,
                     "tarn-updater: %s, so the window cannot be shown; "
                     "tarn-firmware updates a keyboard without one.\n",
                     reason.c_str());
        return int(kUpdaterExitNoDisplay);
    };
    const int exitCode = UIA::runEntryRoutine(setup);
    // Dropping the tick work releases the module's share of the simulated bus before the current
    // bus is cleared.
    theModule.setTickWork(nullptr);
    VHL2::setCurrentBus(nullptr);
    return exitCode;
}
