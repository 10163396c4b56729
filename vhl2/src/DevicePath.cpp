/*
 * Builds and takes apart the lower-case paths that name a bus device: a prefix, then vid, pid and
 * rev as four hex digits each, then the location and a GUID text, separated by '#'.
 * parseDevicePath() reads the ids back, and deviceLocation() extracts the location field.
 */
#include "vhl2/src/DevicePath.h"

#include <cctype>
#include <cstdio>

namespace VHL2 {
namespace {

// Deliberately lenient: a character above '9' counts as a lower-case hex letter,
// and a zero character ends the number early.
uint16_t hexField(const GP::String& path, const char16_t* marker) {
    const size_t p = path.find(marker);
    // The marker is 5 characters and its 4 digits end at p + 8, so that index must lie inside the
    // path.
    if (p == GP::String::npos || p + 8 >= path.size())
        return 0;
    uint16_t value = 0;
    for (size_t i = p + 5; i < p + 9; ++i) {
        const char16_t c = path[i];
        if (c == 0)
            break;
        // Example: "17cc" gives the digits 1, 7, 12 and 12, so 0x17cc.
        value = static_cast<uint16_t>(value * 16 + (c > u'9' ? c - 87 : c - 48));
    }
    return value;
}

} // namespace

bool parseDevicePath(const GP::String& path, USBDeviceInfo& info) {
    info.vendorId = hexField(path, u"#vid_");
    info.productId = hexField(path, u"&pid_");
    info.revision = hexField(path, u"&rev_");
    return true;
}

GP::String makeDevicePath(const char* prefix, uint16_t vendorId, uint16_t productId,
                          uint16_t revision, const std::string& location,
                          const std::string& guidText) {
    char ids[64];
    // Each id becomes zero-padded, lower-case hex of exactly 4 digits.
    std::snprintf(ids, sizeof ids, "#vid_%04x&pid_%04x&rev_%04x#", vendorId, productId, revision);
    std::string path = std::string("\\\\?\\") + prefix + ids + location + "#" + guidText;
    for (char& c : path)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return GP::fromAscii(path);
}

std::string deviceLocation(const GP::String& path) {
    // The location is the third '#'-separated field.
    const size_t first = path.find(u'#');
    if (first == GP::String::npos)
        return {};
    const size_t second = path.find(u'#', first + 1);
    if (second == GP::String::npos)
        return {};
    const size_t third = path.find(u'#', second + 1);
    if (third == GP::String::npos)
        return {};
    // Example: "...#vid_17cc&pid_1350&rev_0045#3-1.4#{guid}" gives "3-1.4".
    return GP::toUtf8(path.substr(second + 1, third - second - 1));
}

GP::String toLowerCase(const GP::String& text) {
    GP::String lower = text;
    for (char16_t& c : lower) {
        // Only the ASCII letters A to Z change.
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
    }
    return lower;
}

} // namespace VHL2
