// Our stack and dfu-util each download the same 96,512-byte main image to the
// same emulated keyboard (the keyboard model behind an emulated usbfs), from
// program start to the image's acceptance; prints both times and their ratio.
#include "gp/src/common/String.h"
#include "tests/support/ChildProcess.h"
#include "vhl2/linux/LibusbBus.h"
#include "vhl2/sim/FirmwareImage.h"
#include "vhl2/src/DFUDevice.h"
#include "vhl2/src/DriverRequests.h"
#include "vhl2/src/KnownDeviceTable.h"
#include "vhl2/src/USBDeviceFactory.h"
#include "vhl2/tests/usbfs/EmulatedUsbfs.h"
#include "vhl2/tests/usbfs/Preload.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>

namespace VHL2 {
namespace {

using Clock = std::chrono::steady_clock;

// Runs a program with a 30 s limit and appends its output rather than replacing it, so callers
// clear the string between runs.
int runProgram(const std::vector<std::string>& arguments, std::string& output) {
    const TestSupport::tProgramResult run =
        TestSupport::runProgram(arguments, std::chrono::seconds(30));
    output += run.output;
    return run.exitCode;
}
// Seven runs make the median the fourth smallest time.
constexpr int kRuns = 7;
constexpr uint32_t kImageSize = 96512;

// A main image for the 49-key model, as the keyboard checks it: header, then payload.
std::vector<uint8_t> mainImage(uint32_t size) {
    // The payload is 16 bytes short, so the written image is exactly size bytes.
    return makeFirmwareImage(1u << 1, 1, 69, size - 16);
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sorts a copy, so the caller's order is kept; it needs at least one value, and for an even count
// it takes the upper middle.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Start libusb, find the keyboard, open it and download: what a program does.
bool downloadWithOurStack(const std::vector<uint8_t>& image, const std::string& location) {
    std::string error;
    // Every call creates its own libusb bus, so library start-up is timed just as dfu-util's own
    // start-up is.
    auto bus = LibusbBus::create(error);
    if (!bus)
        return false;
    ScopedBus scoped(bus);
    const USBDeviceFilter keyboards{VendorDriver, kKeyboardDriverGuid, "IOUSBDevice", 0x17CC, 0};
    DFUDevice device;
    USBDeviceFactory factory;
    factory.setCallbacks(
        [&](const USBDeviceOSHandle& h, const USBDeviceFilter&) {
            // Opens only the first listed handle whose path contains "#<location>#", so a keyboard
            // on any other port is ignored.
            if (!device.isOpen() &&
                GP::toUtf8(h.path).find("#" + location + "#") != std::string::npos)
                device.openDfuCapable(h);
        },
        nullptr);
    factory.scan(keyboards, false);
    DFUStatus status;
    // False when no handle matched, the open failed, or the download failed.
    return device.isOpen() &&
           device.download(image.data(), static_cast<uint32_t>(image.size()), status);
}

int run() {
    EmulatedUsbfs usbfs;
    const std::vector<uint8_t> image = mainImage(kImageSize);
    const std::string imageFile = usbfs.rootDir() + "/main.bin";
    // dfu-util's -D needs the image as a file, so the same bytes are written under the emulated
    // root.
    std::ofstream(imageFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));

    // A fresh keyboard for every download, each in DFU mode; the same model for both hosts.
    auto plugKeyboard = [&](int run) {
        tKeyboardConfig config;
        config.model = 0x1350;
        config.dfuMode = true;
        // Our runs use even numbers and dfu-util's odd ones, so every download meets a new serial;
        // for run i, -S below matches serial TN49B plus (1001 + 2i).
        config.serial = "TN49B" + std::to_string(1000 + run);
        return usbfs.plug(config);
    };

    std::vector<double> ours, theirs, listing;
    for (int i = 0; i < kRuns; ++i) {
        const size_t port = plugKeyboard(2 * i);
        const auto start = Clock::now();
        // The location is bus 1 with the port counted from 1, e.g. port 0 gives "1-1".
        const bool ok = downloadWithOurStack(image, "1-" + std::to_string(port + 1));
        ours.push_back(millisecondsSince(start));
        // Success also needs the model to report main revision 69, the revision written into the
        // image.
        if (!ok || usbfs.mainRevision(port) != 69) {
            std::fprintf(stderr, "our download failed\n");
            return 1;
        }
        // Unplugged so the next keyboard is the only one present.
        usbfs.unplug(port);

        const size_t other = plugKeyboard(2 * i + 1);
        std::string output;
        const auto started = Clock::now();
        // Model 0x1350 in DFU mode answers as product 1352, the id dfu-util is told to look for.
        const int status = runProgram({"dfu-util", "-d", "17cc:1352", "-S",
                                       "TN49B" + std::to_string(1001 + 2 * i), "-D", imageFile},
                                      output);
        theirs.push_back(millisecondsSince(started));
        if (status != 0 || usbfs.mainRevision(other) != 69) {
            std::fprintf(stderr, "dfu-util failed:\n%s\n", output.c_str());
            return 1;
        }
        const auto listed = Clock::now();
        output.clear();
        // Timed separately to show dfu-util's start-up and listing cost; its exit code is not
        // checked.
        runProgram({"dfu-util", "-l"}, output);
        listing.push_back(millisecondsSince(listed));
        usbfs.unplug(other);
    }
    const double a = median(ours), b = median(theirs);
    std::printf("download of a %u-byte main image in %u-byte blocks to an emulated keyboard, "
                "median of %d runs\n",
                kImageSize, 512u, kRuns);
    std::printf("  ours (libusb bus, DFUDevice): %8.1f ms\n", a);
    std::printf("  dfu-util:                     %8.1f ms\n", b);
    // Above 1 means our stack took longer than dfu-util.
    std::printf("  ratio ours / dfu-util:        %8.2f\n", a / b);
    std::printf("  (dfu-util -l alone, its start-up and listing: %.1f ms; dfu-util also pauses\n"
                "   a fixed second when the keyboard reports dfuMANIFEST before asking again)\n",
                median(listing));
    return 0;
}

} // namespace
} // namespace VHL2

int main(int argc, char** argv) {
    VHL2::runUnderPreload(argc, argv);
    return VHL2::run();
}
