#include "FakeElement.h"
#include "ParserFixture.h"
#include "gp/src/common/Resources.h"
#include "vwl/src/gfx/Picture.h"
#include "vwl/src/style/ManagerContainer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace VWL {
namespace {

// The program's own resource set: the updater's stylesheet finds every picture
// and font its updater rules name. The design-tool and debug-window rules name
// pictures that are not built in; those alone are reported missing.
TEST(BuiltInResources, TheUpdaterStylesheetLoadsWithItsPicturesAndFonts) {
    TestSupport::LogCapture log;
    ManagerContainer manager;
    ASSERT_TRUE(manager.loadStylesheet("FirmwareUpdaterStyles.txt"));
    const std::string missing =
        "VWL::ManagerContainer::getResourceStream - can't load linked resource ";
    for (const std::string& message : log.messages) {
        ASSERT_THAT(message, ::testing::StartsWith(missing));
        std::string name = message.substr(missing.size());
        EXPECT_THAT(name, ::testing::Not(::testing::AnyOf(
                              ::testing::HasSubstr("_FU"), ::testing::HasSubstr("device_"),
                              ::testing::HasSubstr("Status"), ::testing::HasSubstr("Busywheel"))))
            << message;
    }

    TestSupport::FakeElement wheel("Bar", "", "FirmwareUpdaterSpinningProgressWheel");
    auto busy = manager.styles().resolve(wheel, Name("picture"));
    ASSERT_TRUE(busy && busy->toPicture());
    EXPECT_EQ(busy->toPicture()->frameCount(), 12);

    TestSupport::FakeElement body("Bar", "", "FirmwareUpdaterBodyPanel");
    auto inner = manager.styles().resolve(body, Name("picture"));
    ASSERT_TRUE(inner && inner->toPicture());
    EXPECT_EQ(inner->toPicture()->properties().fixedLeft, 5);
    EXPECT_TRUE(inner->toPicture()->properties().resizableVertically);

    TestSupport::FakeElement button("Button", "", "FirmwareUpdaterButtonQuit");
    auto font = manager.styles().resolve(button, Name("font"));
    ASSERT_TRUE(font && font->toFont());
    EXPECT_EQ(font->toFont()->description().name, "raldo.ttf");
    EXPECT_EQ(font->toFont()->description().size, 13);
    EXPECT_EQ(manager.styles().resolve(button, Name("picture"))->toPicture()->frameCount(), 7);
}

// The program decodes its own pictures only when they are first drawn, so
// each is proven whole here.
TEST(BuiltInResources, EveryPictureDecodes) {
    int pictures = 0;
    for (const GP::BuiltInResource* resource : GP::builtInResources()) {
        if (std::string(resource->type) != "PICTURE")
            continue;
        ++pictures;
        std::string error;
        const auto picture = Picture::decodePng(resource->data, resource->size, &error);
        ASSERT_TRUE(picture) << resource->name << ": " << error;
        EXPECT_GT(picture->width(), 0) << resource->name;
    }
    EXPECT_GT(pictures, 0);
}

} // namespace
} // namespace VWL
