// tarn-firmware: the updater without a window, for Linux users, scripts and tests.

#include "app/cli/CommandLine.h"
#include "app/cli/ListCommand.h"
#include "app/cli/UpdateCommand.h"
#include "gp/src/common/Foundation.h"
#include "gp/src/common/Log.h"
#include "vhl2/sim/SimulatedBus.h"
#include "vhl2/src/Bus.h"
#include "vhl2/src/SystemBus.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    tCommandLine commandLine;
    std::string error;
    if (!parseCommandLine(argc, argv, commandLine, error)) {
        std::fprintf(stderr, "tarn-firmware: %s\n%s", error.c_str(), usageText());
        return kExitUsage;
    }
    if (commandLine.command == tCommandLine::kHelp) {
        std::fputs(usageText(), stdout);
        return kExitOK;
    }

    GP::tFoundationSetup setup;
    setup.applicationCode = GP::fourCharCode("QRVL");
    setup.applicationName = u"TARN SERIES FIRMWARE UPDATER";
    GP::initialize(setup);
    // The USB layer says there why a keyboard cannot be used; the commands show it.
    GP::logFilter().setMode(1);
    GP::logFilter().enable("VHL");
    GP::enableLogChannelsFromEnvironment();

    std::shared_ptr<VHL2::Bus> bus;
    if (commandLine.simulate) {
        bus = VHL2::SimulatedBus::fromDescription(*commandLine.simulate, error);
        if (!bus) {
            std::fprintf(stderr, "tarn-firmware: --simulate: %s\n", error.c_str());
            return kExitUsage;
        }
        std::fprintf(stderr, "Using simulated keyboards (%s), not USB.\n",
                     commandLine.simulate->c_str());
    } else {
        bus = VHL2::createSystemBus(error);
        if (!bus)
            std::fprintf(stderr, "tarn-firmware: USB cannot be used: %s\n", error.c_str());
    }
    VHL2::setCurrentBus(bus);

    const bool simulated = commandLine.simulate.has_value();
    const int exitCode = commandLine.command == tCommandLine::kList
                             ? runListCommand(commandLine.json, simulated)
                             : runUpdateCommand(commandLine.serial, simulated);
    if (exitCode == kExitInterrupted) {
        // The stopped worker may still be sending to the keyboard: end the
        // process here rather than tear down the bus and the statics under it.
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
    VHL2::setCurrentBus(nullptr);
    GP::shutdown();
    return exitCode;
}
