// The host's own cost of a DFU download: the 96,512-byte main image of the
// 88-key keyboard to a simulated keyboard that answers at once, so what is
// measured is our request path (DFUDevice, USBDevice, the driver shim, the bus
// interface) plus the model's own bookkeeping and its CRC at manifestation.
#include "vhl2/sim/FirmwareImage.h"
#include "vhl2/sim/KeyboardModel.h"
#include "vhl2/sim/SimulatedBus.h"
#include "vhl2/src/DFUDevice.h"
#include "vhl2/src/DriverRequests.h"
#include "vhl2/src/InterfaceGuid.h"
#include "vhl2/src/InterfaceListing.h"
#include "vhl2/src/KnownDeviceTable.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

using namespace VHL2;

// The payload is 16 bytes short of 96512, so the whole image is the 96,512 bytes of the 88-key
// row.
std::vector<uint8_t> mainImage88() {
    return makeFirmwareImage(0x08, 1, 69, 96512 - 16);
}

void BM_DownloadMainImage(benchmark::State& state) {
    std::string error;
    // The keyboard starts in DFU mode with a 512-byte transfer size, which the block count below
    // assumes.
    auto bus = SimulatedBus::fromDescription("model=88,mode=dfu,transfer=512", error);
    ScopedBus scoped(bus);
    GP::tGuid guid{};
    resolveInterfaceGuid(kKeyboardDriverGuid, guid);
    std::vector<GP::String> paths;
    listInterfacePaths(*bus, guid, paths);
    DFUDevice device;
    // Skips rather than fails when the simulated bus lists no keyboard or it won't open.
    if (paths.empty() || !device.open(USBDeviceOSHandle{paths[0]})) {
        state.SkipWithError("no simulated keyboard");
        return;
    }
    const std::vector<uint8_t> image = mainImage88();
    // 96512 / 512 gives 188 full blocks, then one 256-byte partial block, then the zero-length
    // end: 190 requests.
    const uint32_t blocks = static_cast<uint32_t>(image.size() / 512 + 2); // full, partial, end
    for (auto _ : state) {
        DFUStatus status;
        if (!device.download(image.data(), static_cast<uint32_t>(image.size()), status)) {
            state.SkipWithError("download failed");
            break;
        }
        // The status read that returns the model to idle stays out of the timing, so each round
        // measures only the download.
        state.PauseTiming();
        // dfuMANIFEST -> dfuIDLE, ready for the next round.
        device.ioControl(kRequestDfuGetStatus, nullptr, 0, status.bytes, 6, nullptr, 0, nullptr);
        state.ResumeTiming();
    }
    state.counters["blocks"] = blocks;
    // An iteration-invariant rate, inverted, turns 190 blocks per iteration into time per block.
    state.counters["per_block"] = benchmark::Counter(static_cast<double>(blocks),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_DownloadMainImage)->Unit(benchmark::kMicrosecond);

// The model alone, to tell its share from the host's.
void BM_ModelAnswersDownload(benchmark::State& state) {
    // Model 0x1410 in DFU mode, with no bus or host path, so only the model's own handling is
    // timed.
    tKeyboardConfig config;
    config.model = 0x1410;
    config.dfuMode = true;
    KeyboardModel model(config);
    const std::vector<uint8_t> image = mainImage88();
    std::vector<uint8_t> block(512), reply(8);
    uint32_t length = 0;
    for (auto _ : state) {
        uint16_t n = 0;
        size_t offset = 0;
        // Each full block gets its own block number and is followed by a status read, as the host
        // path does.
        for (; offset + 512 <= image.size(); offset += 512, ++n) {
            std::copy(image.begin() + offset, image.begin() + offset + 512, block.begin());
            model.handleSetup({0x21, kDfuDnload, n, 0, 512}, block.data(), length);
            model.handleSetup({0xA1, kDfuGetStatus, 0, 0, 6}, reply.data(), length);
        }
        // 256 bytes for this image.
        const uint16_t rest = static_cast<uint16_t>(image.size() - offset);
        std::copy(image.begin() + offset, image.end(), block.begin());
        model.handleSetup({0x21, kDfuDnload, n, 0, rest}, block.data(), length);
        model.handleSetup({0xA1, kDfuGetStatus, 0, 0, 6}, reply.data(), length);
        // A zero-length download with the same block number ends the transfer. The final extra
        // status read stands in for the ioControl above and readies the model for the next round.
        model.handleSetup({0x21, kDfuDnload, n, 0, 0}, block.data(), length);
        model.handleSetup({0xA1, kDfuGetStatus, 0, 0, 6}, reply.data(), length);
        model.handleSetup({0xA1, kDfuGetStatus, 0, 0, 6}, reply.data(), length);
    }
    // Uses the same 190 requests per iteration as the host benchmark, so the two per-block figures
    // compare.
    state.counters["per_block"] = benchmark::Counter(static_cast<double>(image.size() / 512 + 2),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_ModelAnswersDownload)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
