#include "vhl2/tests/usbfs/Preload.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace VHL2 {
namespace {

// The testbed's sockets live under TMPDIR, and a Unix socket path holds 108 bytes.
constexpr size_t kLongestTmpDir = 40;

void appendOption(const char* variable, const char* option) {
    const char* current = std::getenv(variable);
    std::string value = current && *current ? std::string(current) + ":" + option : option;
    setenv(variable, value.c_str(), 1);
}

} // namespace

bool preloaded() {
    const char* preload = std::getenv("LD_PRELOAD");
    return preload && std::strstr(preload, "libumockdev-preload") != nullptr;
}

void runUnderPreload(int argc, char** argv) {
    (void)argc;
    if (preloaded())
        return;
    if (std::getenv("TARN_USBFS_REEXEC")) {
        std::fprintf(stderr, "%s did not load\n", kPreloadLibrary);
        std::exit(1);
    }
    setenv("TARN_USBFS_REEXEC", "1", 1);
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && std::strlen(tmp) > kLongestTmpDir)
        unsetenv("TMPDIR");
    const char* preload = std::getenv("LD_PRELOAD");
    std::string value = kPreloadLibrary;
    if (preload && *preload)
        value = std::string(preload) + ":" + value;
    setenv("LD_PRELOAD", value.c_str(), 1);
    // A sanitizer runtime must come first among the libraries; the preload comes before it.
    appendOption("ASAN_OPTIONS", "verify_asan_link_order=0");
    execv("/proc/self/exe", argv);
    std::fprintf(stderr, "cannot run again under %s: %s\n", kPreloadLibrary, std::strerror(errno));
    std::exit(1);
}

} // namespace VHL2
