/*
 * Finds the system's hidraw nodes by walking sysfs, and opens one for a device found earlier. For
 * each node, readNode resolves the class link up to its HID device. It takes the ids and location
 * from that device's uevent file, and the revision and strings from the nearest USB ancestor.
 * open() lists afresh, picks the node whose location and ids match, and wraps its descriptor in a
 * HidrawHandle that answers queries from that snapshot.
 */
#include "vhl2/linux/HidrawNodes.h"

#include "vhl2/linux/AccessAdvice.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace VHL2 {
namespace {

const std::string kClassDir = "/sys/class/hidraw/";

// First line of a sysfs attribute; empty when the file is missing or unreadable, which callers
// take as absent.
std::string readAttribute(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

std::string toLower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// Empty both for a path without a slash and for one whose only slash leads it, so upward walks
// stop before the root: "/sys" gives empty, "/sys/devices" gives "/sys".
std::string parentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// HID_ID=0003:000017CC:00001350: bus, vendor, product.
bool parseHidId(const std::string& value, uint16_t& vendorId, uint16_t& productId) {
    unsigned bus = 0, vendor = 0, product = 0;
    // Fields are hex, so "0003:000017CC:00001350" gives vendor 0x17CC and product 0x1350; with
    // fewer than three fields the ids are left unchanged.
    if (std::sscanf(value.c_str(), "%x:%x:%x", &bus, &vendor, &product) != 3)
        return false;
    vendorId = static_cast<uint16_t>(vendor);
    productId = static_cast<uint16_t>(product);
    return true;
}

bool readNode(const std::string& name, HidrawNodes::tNode& node) {
    // The node sits in the HID device: .../1-1:1.2/0003:17CC:1350.0004/hidraw/hidraw3
    char resolved[4096];
    const std::string link = kClassDir + name;
    if (!realpath(link.c_str(), resolved))
        return false;
    // Two levels up from the resolved hidraw path is the HID device directory, whose uevent holds
    // HID_ID.
    const std::string hidDir = parentOf(parentOf(resolved));
    if (hidDir.empty())
        return false;
    std::ifstream uevent(hidDir + "/uevent");
    std::string line, uniq;
    bool haveId = false;
    while (std::getline(uevent, line)) {
        if (line.rfind("HID_ID=", 0) == 0)
            haveId = parseHidId(line.substr(7), node.device.vendorId, node.device.productId);
        else if (line.rfind("HID_UNIQ=", 0) == 0)
            uniq = line.substr(9);
    }
    if (!haveId)
        return false;
    // Lowercased base name, so "0003:17CC:1350.0004" becomes "0003:17cc:1350.0004"; open()
    // compares this string as well as the ids.
    node.device.location = toLower(hidDir.substr(hidDir.find_last_of('/') + 1));
    node.device.isHid = true;
    node.devnode = "/dev/" + name;
    // The USB device is the nearest ancestor with a bcdDevice attribute.
    for (std::string dir = parentOf(hidDir); !dir.empty(); dir = parentOf(dir)) {
        const std::string bcd = readAttribute(dir + "/bcdDevice");
        if (bcd.empty())
            continue;
        // bcdDevice is hex text, so "0110" gives 0x0110.
        node.device.revision = static_cast<uint16_t>(std::strtoul(bcd.c_str(), nullptr, 16));
        node.manufacturer = GP::fromUtf8(readAttribute(dir + "/manufacturer"));
        node.product = GP::fromUtf8(readAttribute(dir + "/product"));
        // HID_UNIQ wins; the USB serial attribute is read only when it was missing or empty.
        if (uniq.empty())
            uniq = readAttribute(dir + "/serial");
        break;
    }
    node.serialNumber = GP::fromUtf8(uniq);
    return true;
}

class HidrawHandle : public HidHandle {
public:
    HidrawHandle(int fd, HidrawNodes::tNode node) : fd_(fd), node_(std::move(node)) {}
    ~HidrawHandle() override { ::close(fd_); }

    bool attributes(uint16_t& vendorId, uint16_t& productId, uint16_t& version) override {
        vendorId = node_.device.vendorId;
        productId = node_.device.productId;
        version = node_.device.revision;
        return true;
    }

    // Any value other than kManufacturer or kProduct reads the serial number; an empty string
    // counts as not present.
    bool string(eString which, GP::String& text) override {
        const GP::String& value = which == kManufacturer ? node_.manufacturer
                                  : which == kProduct    ? node_.product
                                                         : node_.serialNumber;
        if (value.empty())
            return false;
        text = value;
        return true;
    }

private:
    int fd_;
    HidrawNodes::tNode node_;
};

} // namespace

std::vector<HidrawNodes::tNode> HidrawNodes::list() {
    std::vector<tNode> nodes;
    DIR* dir = opendir(kClassDir.c_str());
    if (!dir)
        return nodes; // no HID support in this system: no HID nodes
    while (const dirent* entry = readdir(dir)) {
        // Skips "." and ".." and every other entry not named hidraw*.
        if (std::strncmp(entry->d_name, "hidraw", 6) != 0)
            continue;
        tNode node;
        if (readNode(entry->d_name, node))
            nodes.push_back(std::move(node));
    }
    closedir(dir);
    return nodes;
}

std::unique_ptr<HidHandle> HidrawNodes::open(const tBusDevice& device) {
    // Lists afresh on each call, so a location from an earlier arrival no longer matches once its
    // node is gone.
    for (tNode& node : list()) {
        if (node.device.location != device.location || node.device.vendorId != device.vendorId ||
            node.device.productId != device.productId)
            continue;
        const int fd = ::open(node.devnode.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            // Saved at once, before logging can change errno; EACCES and EPERM both count as
            // denied access.
            const int error = errno;
            logOpenFailure(node.devnode, node.device, error == EACCES || error == EPERM,
                           std::strerror(error));
            return nullptr;
        }
        return std::make_unique<HidrawHandle>(fd, std::move(node));
    }
    return nullptr;
}

} // namespace VHL2
