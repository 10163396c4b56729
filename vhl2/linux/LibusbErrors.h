#pragma once

#include <cstdint>

namespace VHL2 {

// The one table from libusb's results onto the system error codes that the
// portable layer knows (SystemError.h).
uint32_t systemErrorFromLibusb(int libusbError);
uint32_t systemErrorFromTransferStatus(int transferStatus);

} // namespace VHL2
