/*
 * Turns a stylesheet into a list of picture rules. The stylesheet parser reads the whole buffer,
 * and each parsed rule is then scanned for its image URL, its frame count and its fixed borders. A
 * rule that ends up with no URL image is dropped, so every entry returned names a picture.
 */
#include "resources/tests/PictureUses.h"

#include "vwl/src/style/StyleDump.h"
#include "vwl/src/style/StyleParser2.h"

namespace TarnResourcesTest {

std::vector<tPictureUse> pictureUses(std::string_view stylesheet) {
    VWL::StyleParser2 parser;
    parser.parseBuffer(stylesheet.data(), stylesheet.size(), "stylesheet");
    std::vector<tPictureUse> uses;
    for (const VWL::tStyle& rule : parser.styles()) {
        tPictureUse use;
        for (const VWL::tSelector& selector : rule.selectors)
            use.selectors += (use.selectors.empty() ? "" : ", ") + VWL::selectorText(selector);
        for (const VWL::tDeclaration& d : rule.declarations) {
            const std::string name = d.name.str();
            // Only an image given as a URL counts. An image of another unit leaves picture empty,
            // and that drops the rule.
            if (name == "image" && d.value.unit == VWL::Property::UrlKind) {
                use.picture = d.value.toText();
            } else if (name == "animations") {
                use.animations = d.value.toInt(1);
            } else if (name.rfind("fixed", 0) == 0) {
                const int pixels = d.value.toInt(0);
                use.stretched = true;
                // Plain "fixed" sets all four borders, while a side name sets one. A later
                // declaration overwrites an earlier one, so "fixed: 4" then "fixed-top: 2" gives
                // top 2 and the other three 4.
                if (name == "fixed" || name == "fixed-left")
                    use.fixedLeft = pixels;
                if (name == "fixed" || name == "fixed-right")
                    use.fixedRight = pixels;
                if (name == "fixed" || name == "fixed-top")
                    use.fixedTop = pixels;
                if (name == "fixed" || name == "fixed-bottom")
                    use.fixedBottom = pixels;
            }
        }
        if (!use.picture.empty())
            uses.push_back(use);
    }
    return uses;
}

} // namespace TarnResourcesTest
