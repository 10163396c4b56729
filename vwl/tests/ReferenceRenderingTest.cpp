// The updater-like tree, painted with the updater's stylesheet, pictures and
// fonts, against committed references: at scale 1, at 2 (a 192 dpi screen,
// pictures from their @2x files) and at 1.5 (pictures resampled). After an
// intended change of the look, rewrite them all with:
//   TARN_UPDATE_REFERENCES=1 ./build/vwl/tests/vwl_widget_tests
//   --gtest_filter='*ReferenceRendering*'
#include "uia/src/DisplayScale.h"
#include "vwl/src/style/ManagerContainer.h"
#include "vwl/testing/PngComparison.h"
#include "vwl/testing/UpdaterLikeTree.h"
#include "vwl/testing/WindowFixture.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace VWL {
namespace {

TEST(ReferenceRendering, TheUpdaterLikeTreeLooksAsItDid) {
    ManagerContainer resources;
    ASSERT_TRUE(resources.loadStylesheet("FirmwareUpdaterStyles.txt"));
    TestSupport::WindowFixture f{{628, 336}};
    TestSupport::UpdaterLikeTree tree;
    f.window.setStyleSet(resources.sharedStyles());
    f.window.setRootWidget(tree.root);
    f.pump();
    const auto result = TestSupport::compareWithReferencePng(
        *f.window.backBuffer(),
        std::string(TARN_SOURCE_DIR) + "/vwl/tests/data/reference/updater-tree.png", 2);
    EXPECT_TRUE(result.same) << result.message << "\n" << f.window.describeTree();
}

struct tScaledReference {
    double scale;
    const char* file;
};

void PrintTo(const tScaledReference& reference, std::ostream* os) {
    *os << reference.file;
}

class ScaledReferenceRendering : public ::testing::TestWithParam<tScaledReference> {};

// Every length of the stylesheet scaled, text rendered at the scaled size,
// pictures from the nearer resolution; the tree itself stays in units.
TEST_P(ScaledReferenceRendering, TheUpdaterLikeTreeLooksAsItDid) {
    const tScaledReference& reference = GetParam();
    ManagerContainer resources;
    resources.setDeviceScale(reference.scale);
    ASSERT_TRUE(resources.loadStylesheet("FirmwareUpdaterStyles.txt"));
    TestSupport::WindowFixture f{{628, 336}, reference.scale};
    TestSupport::UpdaterLikeTree tree;
    f.window.setStyleSet(resources.sharedStyles());
    f.window.setRootWidget(tree.root);
    f.pump();
    const UIA::BackBuffer& buffer = *f.window.backBuffer();
    EXPECT_EQ(buffer.width(), UIA::toDevice(628, reference.scale));
    EXPECT_EQ(buffer.height(), UIA::toDevice(336, reference.scale));
    EXPECT_EQ(f.window.VWL::Pane::clientSize(), (UIA::tSize{628, 336}));
    const auto result = TestSupport::compareWithReferencePng(
        buffer, std::string(TARN_SOURCE_DIR) + "/vwl/tests/data/reference/" + reference.file, 2);
    EXPECT_TRUE(result.same) << result.message << "\n" << f.window.describeTree();
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledReferenceRendering,
                         ::testing::Values(tScaledReference{2, "updater-tree@2x.png"},
                                           tScaledReference{1.5, "updater-tree@1.5x.png"}));

TEST(ReferenceRendering, AMismatchBeyondTheToleranceWritesTheRendering) {
    if (std::getenv("TARN_UPDATE_REFERENCES"))
        GTEST_SKIP() << "references are being written";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tarn-png-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string reference = (dir / "small.png").string();
    UIA::BackBuffer buffer;
    buffer.resize(3, 2);
    buffer.fill({0, 0, 3, 2}, 0xFF102030);
    ASSERT_TRUE(TestSupport::writePng(buffer, reference));
    struct Case {
        std::uint32_t changed;
        bool same;
    };
    for (const Case& c :
         {Case{0xFF122030, true}, Case{0xFF10202A, false}, Case{0x80102030, false}}) {
        buffer.fill({1, 1, 2, 2}, c.changed);
        const auto result = TestSupport::compareWithReferencePng(buffer, reference, 2);
        EXPECT_EQ(result.same, c.same) << result.message;
        EXPECT_EQ(!result.failedRendering.empty() &&
                      std::filesystem::exists(result.failedRendering),
                  !c.same);
        // Into the build tree, never beside the reference in the sources.
        EXPECT_FALSE(std::filesystem::exists(dir / "small-FAILED.png"));
        if (!c.same) {
            EXPECT_NE(result.message.find("1 pixels differ"), std::string::npos) << result.message;
        }
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace VWL
