#include "gp/src/common/Resources.h"
#include "resources/tests/PictureUses.h"
#include "vwl/src/gfx/Picture.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using TarnResourcesTest::pictureUses;
using TarnResourcesTest::tPictureUse;

std::shared_ptr<VWL::Picture> decode(const GP::BuiltInResource& resource, std::string& error) {
    return VWL::Picture::decodePng(resource.data, resource.size, &error);
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::vector<tPictureUse> updaterPictureUses() {
    const GP::BuiltInResource* sheet = GP::findResource("STYLESHEET", "FirmwareUpdaterStyles.txt");
    if (!sheet)
        return {};
    std::vector<tPictureUse> uses =
        pictureUses({reinterpret_cast<const char*>(sheet->data), sheet->size});
    // The design tool's and debug window's rules name pictures of their own,
    // which the updater does not carry.
    uses.erase(std::remove_if(uses.begin(), uses.end(),
                              [](const tPictureUse& use) {
                                  return use.selectors.find("FirmwareUpdater") == std::string::npos;
                              }),
               uses.end());
    return uses;
}

// Pictures that are drawn without stretching fix the size of their widget, so
// they must match the window's geometry: width and frame height.
const std::map<std::string, std::pair<int, int>> kUnstretchedFrameSizes = {
    {"bg_header_fu.png", {609, 39}}, // 628 wide window, 9 px margins
    {"logo_vx.png", {30, 21}},       // right of x 570 in the 39 px title
    {"text_display.png", {200, 18}}, // three 18 px rows in the 92 px panel
    {"device_tn25.png", {95, 72}},   // 95 px wide; the veil is 72 px high
    {"device_tn49.png", {95, 72}},
    {"device_tn61.png", {95, 72}},
    {"device_tn88.png", {95, 72}},
    {"icon_big_status.png", {23, 23}}, // as wide as the wheel and its 1 px margin
    {"busywheel.png", {22, 22}},
    {"button_forward_fu.png", {105, 33}}, // the 33 px button panel
    {"button_forward_focus_fu.png", {105, 33}},
    {"bg_overlay_fu.png", {418, 254}}, // inside the 450 x 274 area after its margins
};

// NAME.png -> NAME@2x.png
std::string doubleName(const std::string& name) {
    return name.substr(0, name.rfind('.')) + "@2x" + name.substr(name.rfind('.'));
}

TEST(Pictures, TheUpdaterRulesNameEveryBuiltInPictureAndNoOther) {
    std::set<std::string> named, builtIn;
    for (const tPictureUse& use : updaterPictureUses()) {
        named.insert(lower(use.picture));
        named.insert(lower(doubleName(use.picture)));
    }
    for (const GP::BuiltInResource* resource : GP::builtInResources())
        if (lower(resource->type) == "picture")
            builtIn.insert(lower(resource->name));
    EXPECT_EQ(named.size(), 30u);
    EXPECT_EQ(named, builtIn);
}

TEST(Pictures, EachDoubleResolutionPictureIsTwiceTheSizeOfItsPicture) {
    for (const tPictureUse& use : updaterPictureUses()) {
        SCOPED_TRACE(use.picture);
        const GP::BuiltInResource* single = GP::findResource("PICTURE", use.picture);
        const GP::BuiltInResource* twice = GP::findResource("PICTURE", doubleName(use.picture));
        ASSERT_NE(single, nullptr);
        ASSERT_NE(twice, nullptr);
        std::string error;
        const auto a = decode(*single, error);
        const auto b = decode(*twice, error);
        ASSERT_TRUE(a && b) << error;
        EXPECT_EQ(b->width(), 2 * a->width());
        EXPECT_EQ(b->height(), 2 * a->height());
    }
}

TEST(Pictures, DecodeAndHaveWholeFramesThatFitTheirWidgets) {
    const std::vector<tPictureUse> uses = updaterPictureUses();
    ASSERT_FALSE(uses.empty());
    for (const tPictureUse& use : uses) {
        SCOPED_TRACE(use.selectors + " -> " + use.picture);
        const GP::BuiltInResource* resource = GP::findResource("PICTURE", use.picture);
        ASSERT_NE(resource, nullptr);
        std::string error;
        const auto png = decode(*resource, error);
        ASSERT_TRUE(png) << error;
        ASSERT_GT(use.animations, 0);
        ASSERT_EQ(png->height() % use.animations, 0)
            << png->height() << " rows for " << use.animations << " frames";
        const int frameHeight = png->height() / use.animations;

        if (use.stretched) {
            // Something must remain between the fixed borders to stretch.
            EXPECT_GT(png->width(), use.fixedLeft + use.fixedRight);
            EXPECT_GT(frameHeight, use.fixedTop + use.fixedBottom);
        } else {
            auto expected = kUnstretchedFrameSizes.find(lower(use.picture));
            ASSERT_NE(expected, kUnstretchedFrameSizes.end())
                << "no geometry known for this picture";
            EXPECT_EQ(png->width(), expected->second.first);
            EXPECT_EQ(frameHeight, expected->second.second);
        }

        // Every frame shows something and no two frames are the same, which a
        // misplaced frame in the source would break.
        const std::size_t framePixels = static_cast<std::size_t>(png->width()) * frameHeight;
        std::set<std::vector<std::uint32_t>> frames;
        for (int f = 0; f < use.animations; ++f) {
            const auto first = png->pixels().begin() + f * framePixels;
            std::vector<std::uint32_t> frame(first, first + framePixels);
            const bool visible = std::any_of(frame.begin(), frame.end(),
                                             [](std::uint32_t argb) { return argb >> 24 != 0; });
            EXPECT_TRUE(visible) << "frame " << f << " is empty";
            frames.insert(frame);
        }
        EXPECT_EQ(frames.size(), static_cast<std::size_t>(use.animations));
    }
}

} // namespace
