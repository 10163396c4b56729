/*
 * Turns tarn-updater's arguments into a tUpdaterCommandLine in one left-to-right pass, and holds
 * the usage text that main prints for --help or after a parse error.
 */
#include "app/gui/UpdaterCommandLine.h"

#include <cstring>

bool parseUpdaterCommandLine(int argc, const char* const* argv, tUpdaterCommandLine& result,
                             std::string& error) {
    // Earlier contents are cleared, so a reused result holds only this call's arguments.
    result = tUpdaterCommandLine{};
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // A lone "-", any argument not starting with '-' (an empty one too) and everything after
        // "--" are taken as files.
        if (optionsEnded || arg[0] != '-' || std::strcmp(arg, "-") == 0) {
            result.files.emplace_back(arg);
        } else if (std::strcmp(arg, "--") == 0) {
            optionsEnded = true;
        } else if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
            result.help = true;
        } else if (std::strcmp(arg, "--version") == 0) {
            result.version = true;
        } else if (std::strncmp(arg, "--simulate=", 11) == 0) {
            result.simulate = std::string(arg + 11);
        } else if (std::strcmp(arg, "--simulate") == 0) {
            // A trailing --simulate fails; otherwise the next argument is taken whole, even one
            // starting with '-', and the loop skips it.
            if (i + 1 >= argc) {
                error = "--simulate needs a value";
                return false;
            }
            result.simulate = std::string(argv[++i]);
        } else {
            // The first unknown option stops the parse, and fields set before it stay in result.
            error = std::string("unknown option: ") + arg;
            return false;
        }
    }
    return true;
}

const char* updaterUsageText() {
    return "usage: tarn-updater [--simulate TEXT] [FILE]\n"
           "       tarn-updater --help | --version\n"
           "\n"
           "Shows the TRN Firmware Updater window, which finds a connected TARN SERIES\n"
           "keyboard and brings its firmware up to date. A second start brings the\n"
           "running window to the front (and hands it FILE when that names a file).\n"
           "\n"
           "  --simulate TEXT  use simulated keyboards instead of USB, described as for\n"
           "                   tarn-firmware, e.g. \"model=49,rev=68,aux=12\"\n"
           "  --version        print the program's version and end\n"
           "  --help           print this text and end\n"
           "\n"
           "Keys: Enter presses the highlighted button, Tab moves the highlight,\n"
           "Escape quits (when QUIT or FINISH is shown), F1 shows About,\n"
           "Ctrl+K opens the knowledge base and Ctrl+H the home page in the browser.\n"
           "\n"
           "The window is drawn at the scale of the screen's density, Xft.dpi of the\n"
           "X resources (96 dpi is 1, 192 dpi is 2), rounded to a quarter between 1\n"
           "and 3; TARN_SCALE=1.5 (a number) sets the scale instead.\n"
           "\n"
           "Without an X display use tarn-firmware, the command-line updater.\n"
           "TARN_LOG=UI.Wizard,VWL.Tree (a comma-separated list of log channels)\n"
           "writes those channels to standard error.\n";
}
