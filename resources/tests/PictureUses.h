#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace TarnResourcesTest {

// One stylesheet rule that names a picture, with the settings that decide how
// the picture is cut into frames and stretched.
struct tPictureUse {
    std::string selectors;
    std::string picture;
    int animations = 1;
    bool stretched = false; // any "fixed" border given
    int fixedLeft = 0, fixedRight = 0, fixedTop = 0, fixedBottom = 0;
};

// The picture rules of a stylesheet, as the stylesheet parser reads them.
std::vector<tPictureUse> pictureUses(std::string_view stylesheet);

} // namespace TarnResourcesTest
