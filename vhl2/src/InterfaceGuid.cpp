/*
 * Converts between the braced registry text of a GUID and its 16-byte record, and maps the two
 * magic words to fixed class GUIDs. parseRegistryGuid() reads 32 hex digits at fixed positions and
 * then reorders them; guidText() prints in that same order, so the two round-trip except for
 * letter case.
 */
#include "vhl2/src/InterfaceGuid.h"

#include <cstdio>

namespace VHL2 {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}". The first three groups are stored
// little-endian, as the system's GUID record holds them.
bool parseRegistryGuid(const std::string& text, GP::tGuid& guid) {
    if (text.size() != 38 || text.front() != '{' || text.back() != '}')
        return false;
    unsigned char bytes[16];
    size_t pos = 1;
    for (int i = 0; i < 16; ++i) {
        // In the 38-character text the dashes sit at positions 9, 14, 19 and 24; each is checked
        // and skipped.
        if (pos == 9 || pos == 14 || pos == 19 || pos == 24) {
            if (text[pos] != '-')
                return false;
            ++pos;
        }
        const int high = hexDigit(text[pos]), low = hexDigit(text[pos + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = static_cast<unsigned char>(high * 16 + low);
        pos += 2;
    }
    // Text bytes 0 to 3 are reversed, 4 and 5 and also 6 and 7 are swapped, and the last eight are
    // kept: text 01020304-0506-0708 gives record bytes 04 03 02 01 06 05 08 07.
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < 16; ++i)
        guid[i] = bytes[order[i]];
    return true;
}

// The parse result is discarded; only the value-initialised or filled GUID is returned.
GP::tGuid parsed(const char* text) {
    GP::tGuid guid{};
    parseRegistryGuid(text, guid);
    return guid;
}

} // namespace

const GP::tGuid kUsbDeviceGuid = parsed("{A5DCBF10-6530-11D2-901F-00C04FB951ED}");
const GP::tGuid kHidGuid = parsed("{4D1E55B2-F16F-11CF-88CB-001111000030}");

bool resolveInterfaceGuid(const std::string& text, GP::tGuid& guid) {
    if (text == "usb-guid-magic") {
        guid = kUsbDeviceGuid;
        return true;
    }
    if (text == "hid-guid-magic") {
        guid = kHidGuid;
        return true;
    }
    return parseRegistryGuid(text, guid);
}

std::string guidText(const GP::tGuid& g) {
    char text[40];
    // The indices undo the byte order used in parsing, with lower-case hex.
    std::snprintf(text, sizeof text,
                  "{%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x}", g[3],
                  g[2], g[1], g[0], g[5], g[4], g[7], g[6], g[8], g[9], g[10], g[11], g[12], g[13],
                  g[14], g[15]);
    return text;
}

} // namespace VHL2
