/*
 * Parses the one-line description of simulated keyboards into tKeyboardConfig values. The text is
 * split on ";" into keyboards and each keyboard on "," into key=value items. parseKeyboard applies
 * the items in order onto a default config, then fills in the serial from the final model when
 * none was given. Results collect in a local vector and reach the caller only when every keyboard
 * parsed.
 */
#include "vhl2/sim/KeyboardDescription.h"

#include "vhl2/sim/KeyboardModels.h"

#include <cerrno>
#include <cstdlib>
#include <set>

namespace VHL2 {
namespace {

// Trims spaces and tabs only; an all-blank string gives an empty one.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Always at least one part, and empty parts are kept: "a;;b" gives "a", "", "b", and "a;" ends in
// an empty part.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(trimmed(text.substr(start, end - start)));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

bool parseNumber(const std::string& text, unsigned long max, unsigned long& value) {
    // Digits only, so "+5" and "-1" are refused; an out-of-range value sets errno, then the bound
    // applies, so with max 255 "256" fails.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    value = std::strtoul(text.c_str(), nullptr, 10);
    return errno == 0 && value <= max;
}

bool parseModel(const std::string& text, uint16_t& model) {
    const tSimulatedModel* row = findSimulatedModel(text.c_str());
    if (!row)
        return false;
    model = row->productId;
    return true;
}

// One keyboard; `error` names the bad key or value.
bool parseKeyboard(const std::string& text, tKeyboardConfig& config, std::string& error) {
    bool serialGiven = false;
    std::set<std::string> seen;
    for (const std::string& item : split(text, ',')) {
        const size_t equals = item.find('=');
        const std::string key = trimmed(item.substr(0, equals));
        // A second value would silently win over the first.
        if (!key.empty() && !seen.insert(key).second) {
            error = "key \"" + key + "\" given twice";
            return false;
        }
        const bool hasValue = equals != std::string::npos;
        const std::string value = hasValue ? trimmed(item.substr(equals + 1)) : std::string();
        const auto bad = [&] {
            error = "bad value \"" + value + "\" for key \"" + key + "\"";
            return false;
        };
        // Flags take no value, so "no-return=1" is refused as a bad value.
        const bool isFlag =
            key == "no-return" || key == "reject-image" || key == "silent-descriptors";
        if (key.empty()) {
            error = "empty key in \"" + text + "\"";
            return false;
        }
        if (isFlag && hasValue)
            return bad();
        // Such a key without "=" gets its own message; "serial=" still passes, with an empty
        // value.
        if (!isFlag && !hasValue &&
            (key == "model" || key == "rev" || key == "aux" || key == "serial" || key == "mode" ||
             key == "transfer" || key == "return-ms" || key == "fail-block" ||
             key == "stall-block" || key == "unplug-block" || key == "new-serial" ||
             key == "aux-read" || key == "dfu-info")) {
            error = "key \"" + key + "\" needs a value";
            return false;
        }
        unsigned long number = 0;
        if (key == "model") {
            if (!parseModel(value, config.model))
                return bad();
        } else if (key == "rev" || key == "aux") {
            if (!parseNumber(value, 255, number))
                return bad();
            (key == "rev" ? config.mainRevision : config.auxRevision) =
                static_cast<uint8_t>(number);
        } else if (key == "serial") {
            config.serial = value;
            serialGiven = true;
        } else if (key == "mode") {
            if (value != "app" && value != "dfu")
                return bad();
            config.dfuMode = value == "dfu";
        } else if (key == "transfer") {
            if (!parseNumber(value, 0xFFFF, number))
                return bad();
            config.transferSize = static_cast<uint16_t>(number);
        } else if (key == "return-ms") {
            // At most 3600000 ms, one hour.
            if (!parseNumber(value, 3600000, number))
                return bad();
            config.returnMs = static_cast<uint32_t>(number);
        } else if (key == "fail-block" || key == "stall-block" || key == "unplug-block") {
            if (!parseNumber(value, 0xFFFF, number))
                return bad();
            int& block = key == "fail-block"    ? config.failBlock
                         : key == "stall-block" ? config.stallBlock
                                                : config.unplugBlock;
            // At most 0xFFFF, so the text cannot set a negative block.
            block = static_cast<int>(number);
        } else if (key == "no-return") {
            config.noReturn = true;
        } else if (key == "new-serial") {
            config.changeSerial = true;
            config.newSerial = value;
        } else if (key == "aux-read" || key == "dfu-info") {
            if (value != "fail")
                return bad();
            (key == "aux-read" ? config.auxReadFails : config.dfuInfoFails) = true;
        } else if (key == "reject-image") {
            config.rejectImage = true;
        } else if (key == "silent-descriptors") {
            config.silentDescriptors = true;
        } else {
            error = "unknown key \"" + key + "\"";
            return false;
        }
    }
    // Applied after all items, so the serial follows the model wherever it stands:
    // "rev=3,model=61" takes model 61's default.
    if (!serialGiven)
        config.serial = defaultSerial(config.model);
    return true;
}

} // namespace

std::string defaultSerial(uint16_t model) {
    const tSimulatedModel* row = findSimulatedModel(model);
    // An id with no row takes the default serial of the row named "49".
    return (row ? row : findSimulatedModel("49"))->defaultSerial;
}

bool parseKeyboardDescriptions(const std::string& text, std::vector<tKeyboardConfig>& keyboards,
                               std::string& error) {
    std::vector<tKeyboardConfig> parsed;
    // Blank text, spaces and tabs included, gives no keyboard and still replaces `keyboards` with
    // an empty list.
    if (!trimmed(text).empty()) {
        for (const std::string& part : split(text, ';')) {
            // Rejects a doubled or trailing ";", as in "model=49;".
            if (part.empty()) {
                error = "empty keyboard description";
                return false;
            }
            tKeyboardConfig config;
            if (!parseKeyboard(part, config, error))
                return false;
            parsed.push_back(config);
        }
    }
    keyboards = std::move(parsed);
    return true;
}

} // namespace VHL2
