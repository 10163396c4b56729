/*
 * Replays stored fuzzer inputs through the same entry points the fuzzers use. Stylesheet bytes go
 * through StyleParser2 into a StyleSet, and picture and skin bytes go through runSkinInput. The
 * tests only require that each file is handled without a crash, and the log is captured so the
 * failures these inputs provoke stay out of the output.
 */
#include "ParserFixture.h"
#include "vwl/fuzz/SkinInput.h"
#include "vwl/src/style/StyleParser2.h"
#include "vwl/src/style/StyleSet.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace VWL {
namespace {

// Every input the fuzzer ever crashed on, and its seed corpus, must parse and
// compile without a crash (the sanitizer build checks the rest).
TEST(FuzzReplay, KnownInputsParseAndCompile) {
    TestSupport::LogCapture quiet;
    int count = 0;
    for (const char* folder : {"vwl/fuzz/crashes", "vwl/fuzz/corpus"}) {
        std::filesystem::path dir = TestSupport::sourceFile(folder);
        // A missing stylesheet folder is skipped; the count check below still fails if no input
        // was read at all.
        if (!std::filesystem::is_directory(dir))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            // Only regular files are replayed; the README beside the inputs is not one.
            if (!entry.is_regular_file() || entry.path().filename() == "README.md")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::string bytes{std::istreambuf_iterator<char>(in), {}};
            StyleParser2 parser;
            parser.parseBuffer(bytes.data(), bytes.size(), entry.path().filename().string());
            StyleSet set;
            set.setRules(parser.takeStyles());
            ++count;
        }
    }
    // Requires at least one input, so a wrong source path cannot pass unnoticed.
    EXPECT_GT(count, 0);
}

// The same for the picture and skin fuzzer's inputs.
TEST(FuzzReplay, KnownPicturesAndSkinsLoad) {
    TestSupport::LogCapture quiet;
    // runSkinInput gets a scratch folder named by the process id, so that runs in parallel do not
    // collide. It is removed once every input has been replayed.
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("vwl-skin-replay-" + std::to_string(getpid()));
    int count = 0;
    for (const char* folder : {"vwl/fuzz/skin-crashes", "vwl/fuzz/skin-corpus"}) {
        for (const auto& entry :
             std::filesystem::directory_iterator(TestSupport::sourceFile(folder))) {
            if (!entry.is_regular_file() || entry.path().filename() == "README.md")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::string bytes{std::istreambuf_iterator<char>(in), {}};
            runSkinInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                         scratch.string());
            ++count;
        }
    }
    std::filesystem::remove_all(scratch);
    EXPECT_GT(count, 0);
}

} // namespace
} // namespace VWL
