#pragma once

#include <cstdint>

namespace VHL2 {

// The request codes of the keyboards' driver, and their buffer layouts. Every
// multi-byte field is little-endian; the records are read and written through
// these offsets, never by casting.
enum eDriverRequest : uint32_t {
    kRequestGetDescriptor = 0x80892004,   // in: GetDescriptorRequest; out: descriptor
    kRequestControlTransfer = 0x80892014, // in: ControlRequestHeader [+ data]; out: data
    kRequestDfuInfo = 0x80862400,         // out: DFUInfo, 7 bytes
    kRequestDfuDetach = 0x80862404,
    kRequestDfuDownload = 0x80862408,  // in: DownloadRequest, 516 bytes
    kRequestDfuGetStatus = 0x80862410, // out: DFUStatus, 6 bytes
    kRequestDfuClearStatus = 0x80862418,
    kRequestDfuAbort = 0x8086241C,
    kRequestDfuReset = 0x80862420,
};

// GetDescriptorRequest: u32 reserved, u8 type (1 device, 3 string), u8 index, u16 language.
constexpr uint32_t kGetDescriptorRequestSize = 8;
constexpr uint32_t kDeviceDescriptorSize = 18;
constexpr uint32_t kStringReplySize = 258;

// ControlRequestHeader: u8 direction, u32 type, u32 recipient, u8 request,
// u16 value, u16 index, u16 length.
constexpr uint32_t kControlHeaderSize = 16;

// DFUInfo: u8 protocol, u8 bmAttributes, u16 wDetachTimeOut, u16 wTransferSize, u8 spare.
constexpr uint32_t kDfuInfoSize = 7;

// DownloadRequest: u16 block number, u16 length, 512 bytes of data.
constexpr uint32_t kDownloadHeaderSize = 4;
constexpr uint32_t kDownloadDataSize = 512;
constexpr uint32_t kDownloadRequestSize = kDownloadHeaderSize + kDownloadDataSize;

inline void putLe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void putLe32(uint8_t* p, uint32_t v) {
    putLe16(p, static_cast<uint16_t>(v));
    putLe16(p + 2, static_cast<uint16_t>(v >> 16));
}
inline uint16_t getLe16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t getLe32(const uint8_t* p) {
    return getLe16(p) | static_cast<uint32_t>(getLe16(p + 2)) << 16;
}

} // namespace VHL2
