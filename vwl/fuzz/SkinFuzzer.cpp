// libFuzzer target: any picture, alone or in a skin with any stylesheet, must
// decode and load without a crash, a hang, a sanitizer report or a memory
// blow-up. Run it with ./tarn fuzz.
#include "vwl/fuzz/SkinInput.h"
#include "vwl/src/style/LogListeners.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static VWL::ScopedLogListener quiet([](const GP::String&) {});
    // In memory where there is a tmpfs: the skin is written for every input.
    static const std::string scratch = [] {
        const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string dir = std::string(base) + "/tarn-skin-fuzz-" + std::to_string(getpid());
        std::filesystem::create_directories(dir);
        return dir;
    }();
    VWL::runSkinInput(data, size, scratch);
    return 0;
}
