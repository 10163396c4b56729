// tarn-stylesheet: checks stylesheets and shows how they were read, for
// people who make skins.
#include "gp/src/common/PrintableText.h"
#include "vwl/src/style/CompiledSelector.h"
#include "vwl/src/style/LogListeners.h"
#include "vwl/src/style/StyleDump.h"
#include "vwl/src/style/StyleParser2.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Also written to standard error, with exit status 2, when the arguments match no command.
const char kHelp[] =
    "usage: tarn-stylesheet check FILE...\n"
    "       tarn-stylesheet dump FILE\n"
    "       tarn-stylesheet --help | --version\n"
    "\n"
    "check  reads each FILE (and what it imports, relative to the importing\n"
    "       file's folder) and prints every error, one per line, as\n"
    "         Stylesheet error: PATH:LINE - MESSAGE\n"
    "       Exit status 0 when there was none, 1 otherwise, 2 on bad usage.\n"
    "       A load reads at most 64 stylesheets and 1 MiB of text in all.\n"
    "\n"
    "dump   prints the rules of FILE in the order they were read (imports\n"
    "       stand where their @import stands). Stable format, one item a line:\n"
    "         rule N\n"
    "           selector SELECTOR specificity 0xHHHHHHHH line L source PATH\n"
    "           declaration NAME VALUE UNIT\n"
    "       UNIT is one of none, px, %, bool, url, string, color. VALUE is an\n"
    "       integer, a decimal number, true or false, \"text\" for url and\n"
    "       string values, #AARRGGBB for colours, or - when it is empty.\n"
    "       Control characters are shown escaped (\\x1b).\n"
    "       Errors are printed to standard error; the exit status is as for check.\n";

// Each FILE is parsed by its own parser, and every file is read even after one has failed. Any log
// message that reaches the listener counts as an error and is printed to standard output.
int check(int count, char** files) {
    bool failed = false;
    VWL::ScopedLogListener listener([&](const GP::String& message) {
        failed = true;
        std::printf("%s\n", GP::printableText(GP::toUtf8(message)).c_str());
    });
    for (int i = 0; i < count; ++i) {
        VWL::StyleParser2 parser;
        if (!parser.parseFile(files[i])) {
            // A failed parse that recorded no errors is reported as an unreadable file.
            if (parser.errors().empty())
                std::fprintf(stderr, "tarn-stylesheet: cannot read %s\n", files[i]);
            failed = true;
        }
    }
    // Flushed so all error lines are out before the exit status is returned.
    std::fflush(stdout);
    return failed ? 1 : 0;
}

// Errors go to standard error here, so standard output holds only the dump format. The rules are
// still printed after a failed parse, as far as the parser got.
int dump(const char* file) {
    bool failed = false;
    VWL::ScopedLogListener listener([&](const GP::String& message) {
        failed = true;
        std::fprintf(stderr, "%s\n", GP::printableText(GP::toUtf8(message)).c_str());
    });
    VWL::StyleParser2 parser;
    if (!parser.parseFile(file)) {
        if (parser.errors().empty())
            std::fprintf(stderr, "tarn-stylesheet: cannot read %s\n", file);
        failed = true;
    }
    int number = 0;
    for (const VWL::tStyle& style : parser.styles()) {
        // Rules are numbered from 1 in the order the parser holds them.
        std::printf("rule %d\n", ++number);
        // The specificity comes from compiling the selector and is printed as eight hex digits;
        // all text passes through printableText so control characters show escaped.
        for (const VWL::tSelector& s : style.selectors)
            std::printf("  selector %s specificity 0x%08X line %d source %s\n",
                        GP::printableText(VWL::selectorText(s)).c_str(),
                        VWL::CompiledSelector(s).specificity(), s.line,
                        GP::printableText(s.source).c_str());
        for (const VWL::tDeclaration& d : style.declarations)
            std::printf("  declaration %s %s\n", GP::printableText(d.name.str()).c_str(),
                        GP::printableText(VWL::valueText(d.value)).c_str());
    }
    std::fflush(stdout);
    return failed ? 1 : 0;
}

} // namespace

// --help or -h is accepted whatever follows it; --version only on its own; check needs at least
// one FILE, and dump exactly one.
int main(int argc, char** argv) {
    if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (argc == 2 && !std::strcmp(argv[1], "--version")) {
        std::printf("tarn-stylesheet %s\n", TARN_VERSION);
        return 0;
    }
    if (argc >= 3 && !std::strcmp(argv[1], "check"))
        return check(argc - 2, argv + 2);
    if (argc == 3 && !std::strcmp(argv[1], "dump"))
        return dump(argv[2]);
    std::fputs(kHelp, stderr);
    return 2;
}
