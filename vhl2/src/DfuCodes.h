/*
 * Lists the DFU 1.1 states and statuses once each as X-macro rows of name, value and the
 * standard's text. These rows expand here into two enums and, in DfuCodes.cpp, into the name
 * lookups, so an enumerator and its text always stay in step. The class request codes follow as a
 * plain enum.
 */
#pragma once

#include <cstdint>

namespace VHL2 {

// DFU states (USB DFU 1.1, section 6.1.2).
#define VHL2_DFU_STATES(X)                                                                         \
    X(AppIdle, 0, "appIDLE")                                                                       \
    X(AppDetach, 1, "appDETACH")                                                                   \
    X(DfuIdle, 2, "dfuIDLE")                                                                       \
    X(DnloadSync, 3, "dfuDNLOAD-SYNC")                                                             \
    X(DnBusy, 4, "dfuDNBUSY")                                                                      \
    X(DnloadIdle, 5, "dfuDNLOAD-IDLE")                                                             \
    X(ManifestSync, 6, "dfuMANIFEST-SYNC")                                                         \
    X(Manifest, 7, "dfuMANIFEST")                                                                  \
    X(ManifestWaitReset, 8, "dfuMANIFEST-WAIT-RESET")                                              \
    X(UploadIdle, 9, "dfuUPLOAD-IDLE")                                                             \
    X(Error, 10, "dfuERROR")

// DFU statuses (the same section).
#define VHL2_DFU_STATUSES(X)                                                                       \
    X(Ok, 0, "OK")                                                                                 \
    X(ErrTarget, 1, "errTARGET")                                                                   \
    X(ErrFile, 2, "errFILE")                                                                       \
    X(ErrWrite, 3, "errWRITE")                                                                     \
    X(ErrErase, 4, "errERASE")                                                                     \
    X(ErrCheckErased, 5, "errCHECK_ERASED")                                                        \
    X(ErrProg, 6, "errPROG")                                                                       \
    X(ErrVerify, 7, "errVERIFY")                                                                   \
    X(ErrAddress, 8, "errADDRESS")                                                                 \
    X(ErrNotDone, 9, "errNOTDONE")                                                                 \
    X(ErrFirmware, 10, "errFIRMWARE")                                                              \
    X(ErrVendor, 11, "errVENDOR")                                                                  \
    X(ErrUsbr, 12, "errUSBR")                                                                      \
    X(ErrPor, 13, "errPOR")                                                                        \
    X(ErrUnknown, 14, "errUNKNOWN")                                                                \
    X(ErrStalledPkt, 15, "errSTALLEDPKT")

// Each row becomes k<name> = value, e.g. X(DfuIdle, 2, "dfuIDLE") gives kDfuIdle = 2.
#define VHL2_DFU_ENUM_ENTRY(name, value, text) k##name = value,
// With a uint8_t base, a raw byte such as DFUStatus::state() converts with a static_cast; values
// above 10 have no enumerator.
enum class eDfuState : uint8_t { VHL2_DFU_STATES(VHL2_DFU_ENUM_ENTRY) };
enum class eDfuStatus : uint8_t { VHL2_DFU_STATUSES(VHL2_DFU_ENUM_ENTRY) };
#undef VHL2_DFU_ENUM_ENTRY

// The standard's name, or "unknown" for a value outside the list.
const char* dfuStateName(uint8_t state);
// Both lookups take the raw byte, so a reply can be named without checking its range first.
const char* dfuStatusName(uint8_t status);

// DFU class requests (USB DFU 1.1, section 3).
enum eDfuRequest : uint8_t {
    // These are the bRequest values of the DFU class requests in a setup packet, from 0 to 6.
    kDfuDetach = 0,
    kDfuDnload = 1,
    kDfuUpload = 2,
    kDfuGetStatus = 3,
    kDfuClrStatus = 4,
    kDfuGetState = 5,
    kDfuAbort = 6,
};

} // namespace VHL2
