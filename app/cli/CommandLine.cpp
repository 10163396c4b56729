/*
 * Turns the program's arguments into a tCommandLine and holds the usage text. parseCommandLine
 * walks argv once, using isOption to recognise options and takeValue to read their values, which
 * may advance the shared index past the next argument. After the walk it checks which options fit
 * the chosen command. Any failure sets a one-line error and returns false.
 */
#include "app/cli/CommandLine.h"

#include <cstring>

namespace {

// Reads the value of the option at argv[i], either after its '=' or from the next argument; in the
// second case i is advanced so the caller skips that argument. For "--serial=A" the name length is
// 8 and the value "A"; for "--serial --all" the value is "--all".
bool takeValue(int argc, const char* const* argv, int& i, std::optional<std::string>& into,
               std::string& error) {
    const char* name = argv[i];
    const std::size_t nameLength =
        std::strchr(name, '=') ? std::strchr(name, '=') - name : std::strlen(name);
    // A second value would silently win over the first.
    if (into) {
        // Only the name before any '=' goes into the message, so "--serial=B" after an earlier
        // value reports "--serial given twice".
        error = std::string(name, nameLength) + " given twice";
        return false;
    }
    // An '=' with nothing after it gives an empty value, not an error.
    if (name[nameLength] == '=') {
        into = std::string(name + nameLength + 1);
        return true;
    }
    if (i + 1 >= argc) {
        error = std::string(name) + " needs a value";
        return false;
    }
    into = std::string(argv[++i]);
    return true;
}

// The name must match exactly or be followed by '=', so "--serialize" is not taken for "--serial".
bool isOption(const char* arg, const char* name) {
    const std::size_t length = std::strlen(name);
    return std::strncmp(arg, name, length) == 0 && (arg[length] == '\0' || arg[length] == '=');
}

} // namespace

bool parseCommandLine(int argc, const char* const* argv, tCommandLine& result, std::string& error) {
    // Starting from defaults means a reused result keeps nothing from an earlier parse.
    result = tCommandLine{};
    bool commandSeen = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Help and version win wherever they appear and end parsing at once, so "update --help"
        // asks for help and no later argument is checked.
        if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
            result.command = tCommandLine::kHelp;
            return true;
        }
        if (std::strcmp(arg, "--version") == 0) {
            result.command = tCommandLine::kVersion;
            return true;
        }
        if (std::strcmp(arg, "--json") == 0 || std::strcmp(arg, "--all") == 0) {
            // The third character tells the two flags apart: 'j' for --json, 'a' for --all.
            bool& flag = arg[2] == 'j' ? result.json : result.all;
            if (flag) {
                error = std::string(arg) + " given twice";
                return false;
            }
            flag = true;
        } else if (isOption(arg, "--serial")) {
            if (!takeValue(argc, argv, i, result.serial, error))
                return false;
        } else if (isOption(arg, "--simulate")) {
            if (!takeValue(argc, argv, i, result.simulate, error))
                return false;
        } else if (!commandSeen && std::strcmp(arg, "list") == 0) {
            // Only the first bare word names the command; a second "list" or "update" falls
            // through to the unexpected-argument error.
            result.command = tCommandLine::kList;
            commandSeen = true;
        } else if (!commandSeen && std::strcmp(arg, "update") == 0) {
            result.command = tCommandLine::kUpdate;
            commandSeen = true;
        } else {
            error = std::string("unexpected argument: ") + arg;
            return false;
        }
    }
    // These checks run in order, so --serial with list is reported as belonging to update before
    // any clash with --all; the exclusion message can only appear with update.
    if (!commandSeen) {
        error = "a command is needed: list or update";
        return false;
    }
    if (result.json && result.command != tCommandLine::kList) {
        error = "--json goes with list";
        return false;
    }
    if (result.serial && result.command != tCommandLine::kUpdate) {
        error = "--serial goes with update";
        return false;
    }
    if (result.all && (result.command != tCommandLine::kUpdate || result.serial)) {
        error = result.serial ? "--all and --serial exclude each other" : "--all goes with update";
        return false;
    }
    return true;
}

// A string literal, so the pointer stays valid for the whole run and is never freed.
const char* usageText() {
    return "usage: tarn-firmware list [--json] [--simulate TEXT]\n"
           "       tarn-firmware update [--serial SERIAL | --all] [--simulate TEXT]\n"
           "       tarn-firmware --help | --version\n"
           "\n"
           "Brings the firmware of a connected TARN SERIES keyboard up to date.\n"
           "\n"
           "  list             every connected keyboard with its firmware revisions and\n"
           "                   its USB location (bus-port.port, as in /sys/bus/usb/devices)\n"
           "  update           update the connected keyboard when newer firmware is built in\n"
           "  --json           list as JSON\n"
           "  --serial SERIAL  with several keyboards connected, the one to update\n"
           "  --all            update every connected keyboard that needs it, one after\n"
           "                   another, and print a summary\n"
           "  --simulate TEXT  use simulated keyboards instead of USB, described as\n"
           "                   key=value lists separated by ';', for example\n"
           "                   \"model=88,rev=69,aux=12\" (keys: model rev aux serial mode\n"
           "                   transfer return-ms fail-block stall-block unplug-block\n"
           "                   no-return new-serial aux-read dfu-info reject-image\n"
           "                   silent-descriptors)\n"
           "  --version        print the version and exit\n"
           "\n"
           "Exit codes: 0 updated and verified, or up to date; 2 no keyboard found, or\n"
           "not a known model; 3 the keyboard did not come up in update mode; 4 the\n"
           "update failed; 64 usage error; 75 the keyboard is being updated by another\n"
           "process; 130 stopped by the user. With --all: the worst of the keyboards'\n"
           "codes, in the order 130, 4, 3, 75, 2, 0.\n";
}
