#pragma once

#include <cstdint>
#include <functional>

namespace VHL2 {

// How far a download or a vendor write has come; reported after every block
// or chunk that the keyboard accepted.
struct tTransferProgress {
    enum eKind { kDfuDownload, kVendorWrite };
    eKind kind = kDfuDownload;
    uint32_t bytesSent = 0;
    uint32_t totalBytes = 0;
    uint32_t blocksSent = 0;
    uint32_t totalBlocks = 0;
};

// Runs on the thread that transfers; it must not block.
using TransferProgressObserver = std::function<void(const tTransferProgress&)>;

} // namespace VHL2
