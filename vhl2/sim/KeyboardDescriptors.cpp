/*
 * Builds the byte images of the keyboard's standard USB descriptors and answers GET_DESCRIPTOR
 * with them. descriptor() chooses a reply from the descriptor type and index in wValue, builds the
 * configuration through configuration() and the strings through stringAt(), then cuts the reply to
 * the host's wLength. The replies follow the model's current state: DFU mode drops the MIDI
 * interface and changes the product id and product string, and the serial string is absent while
 * the serial is empty.
 */
#include "gp/src/common/String.h"
#include "vhl2/sim/KeyboardModel.h"
#include "vhl2/sim/KeyboardModels.h"
#include "vhl2/src/DriverRequests.h"
#include "vhl2/src/UsbStandard.h"

#include <algorithm>
#include <cstring>

// The keyboard's standard descriptors and strings (USB 2.0, 9.4.3 and 9.6).
namespace VHL2 {
namespace {

// Binary-coded 1.1, written as bcdDFUVersion in the functional descriptor.
constexpr uint16_t kDfuVersion = 0x0110;
// bitCanDnload | bitManifestationTolerant | bitWillDetach (USB DFU 1.1, 4.1.3).
constexpr uint8_t kDfuAttributes = 0x0D;
// Written as wDetachTimeOut, in milliseconds, little-endian.
constexpr uint16_t kDetachTimeoutMs = 1000;

void appendInterface(std::vector<uint8_t>& out, uint8_t number, uint8_t endpoints, uint8_t cls,
                     uint8_t subclass, uint8_t protocol) {
    // Standard 9-byte interface descriptor with alternate setting 0 and no interface string.
    out.insert(out.end(), {9, 4, number, 0, endpoints, cls, subclass, protocol, 0});
}

void appendDfuFunctional(std::vector<uint8_t>& out, uint16_t transferSize) {
    // Field order is bLength, type, bmAttributes, wDetachTimeOut, wTransferSize, bcdDFUVersion,
    // with the 16-bit fields little-endian. wTransferSize is also the largest block that dfuDnload
    // accepts.
    out.insert(out.end(),
               {9, kDescriptorDfuFunctional, kDfuAttributes, kDetachTimeoutMs & 0xFF,
                kDetachTimeoutMs >> 8, static_cast<uint8_t>(transferSize),
                static_cast<uint8_t>(transferSize >> 8), kDfuVersion & 0xFF, kDfuVersion >> 8});
}

} // namespace

std::vector<uint8_t> KeyboardModel::configuration() const {
    // wTotalLength and bNumInterfaces start at 0 and are patched below once the interfaces are
    // known. The other fields are configuration value 1, no string, attributes 0x80 (bus powered)
    // and MaxPower 50, which counts in 2 mA units.
    std::vector<uint8_t> out = {9, 2, 0, 0, 0, 1, 0, 0x80, 50};
    uint8_t interfaces = 0;
    if (!dfuMode_) {
        // MIDI streaming with one bulk endpoint each way.
        appendInterface(out, interfaces++, 2, 0x01, 0x03, 0);
        out.insert(out.end(), {7, 5, 0x01, 2, 64, 0, 0});
        out.insert(out.end(), {7, 5, 0x81, 2, 64, 0, 0});
    }
    // Interfaces are numbered in order, so the DFU interface is 1 in application mode and 0 in DFU
    // mode. handleSetup demands that number in wIndex for class requests. Protocol 1 marks
    // run-time mode and 2 marks DFU mode.
    appendInterface(out, interfaces++, 0, 0xFE, 0x01, dfuMode_ ? 2 : 1);
    appendDfuFunctional(out, config_.transferSize);
    // In application mode the total is 9 + 9 + 7 + 7 + 9 + 9 = 50 bytes over two interfaces. In
    // DFU mode it is 9 + 9 + 9 = 27 bytes over one interface.
    putLe16(out.data() + 2, static_cast<uint16_t>(out.size()));
    out[4] = interfaces;
    return out;
}

std::string KeyboardModel::manufacturer() const {
    return "Tarn";
}

std::string KeyboardModel::product() const {
    // A model outside the table (the tests' pad controller) answers as the 49-key one.
    const tSimulatedModel* model = findSimulatedModel(productId());
    // findSimulatedModel masks the low bits of the product id, so a DFU-mode id still finds its
    // row. Only the name gains the " DFU" suffix.
    return std::string("Tarn T") + (model ? model->keys : "49") + (dfuMode_ ? " DFU" : "");
}

std::string KeyboardModel::stringAt(uint8_t index) const {
    switch (index) {
    case 1:
        return manufacturer();
    case 2:
        return product();
    case 3:
        return serial_;
    default:
        return {};
    }
}

KeyboardModel::eReply KeyboardModel::descriptor(const tSetupPacket& setup, uint8_t* data,
                                                uint32_t& length) {
    // kNoAnswer leaves the transfer pending on the bus rather than failing it.
    if (config_.silentDescriptors)
        return eReply::kNoAnswer;
    const uint8_t type = setup.value >> 8, index = setup.value & 0xFF;
    std::vector<uint8_t> reply;
    if (type == kDescriptorDevice && index == 0) {
        // Device descriptor: USB 2.00, class given per interface, 64-byte control packets,
        // manufacturer string 1, product string 2, and one configuration. The serial string index
        // is 3 only when a serial exists, so the host never asks for an empty string.
        reply = {18,
                 1,
                 0x00,
                 0x02,
                 0,
                 0,
                 0,
                 64,
                 0,
                 0,
                 0,
                 0,
                 0,
                 0,
                 1,
                 2,
                 static_cast<uint8_t>(serial_.empty() ? 0 : 3),
                 1};
        // idVendor, idProduct and bcdDevice sit at offsets 8, 10 and 12. The product id follows
        // DFU mode, and bcdDevice follows the main revision after a manifested download.
        putLe16(reply.data() + 8, 0x17CC);
        putLe16(reply.data() + 10, productId());
        putLe16(reply.data() + 12, mainRevision_);
    } else if (type == kDescriptorConfiguration && index == 0) {
        if (config_.dfuInfoFails)
            return eReply::kStall;
        reply = configuration();
    } else if (type == kDescriptorString && index == 0) {
        // The list of supported languages holds the single id 0x0409.
        reply = {4, 3, 0x09, 0x04};
    } else if (type == kDescriptorString && index <= 3 && !stringAt(index).empty()) {
        // String descriptors are UTF-16; the description is UTF-8.
        const GP::String text = GP::fromUtf8(stringAt(index)).substr(0, 126);
        // Cutting the text at 126 code units keeps bLength within a byte: 2 + 2 × 126 = 254. A
        // 10-unit string gives bLength 22.
        reply = {static_cast<uint8_t>(2 + 2 * text.size()), 3};
        for (char16_t c : text)
            reply.insert(reply.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)});
    } else {
        return eReply::kStall;
    }
    // A host that asks for 9 bytes of the configuration gets only its header, which is enough to
    // read wTotalLength and then ask for the full length.
    length = std::min<uint32_t>(setup.length, static_cast<uint32_t>(reply.size()));
    std::memcpy(data, reply.data(), length);
    return eReply::kAck;
}

} // namespace VHL2
