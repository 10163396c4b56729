#pragma once

#include "vwl/src/style/StyleSet.h"

#include <array>

namespace VWL {

// The properties the painter reads, each as an ordered list of (state
// condition, value) kept per widget: a state change such as "over" needs only
// a repaint, never a new style resolution.
class PanelStyle {
public:
    enum eProperty {
        // The seven colour slots, then their palette numbers.
        kBackgroundColor,
        kSelectionBackgroundColor,
        kForegroundColor,
        kSelectionForegroundColor,
        kDyeColor,
        kBackgroundBorderColor,
        kForegroundBorderColor,
        kBackgroundColorPalette,
        kSelectionBackgroundColorPalette,
        kForegroundColorPalette,
        kSelectionForegroundColorPalette,
        kDyeColorPalette,
        kBackgroundBorderColorPalette,
        kForegroundBorderColorPalette,
        kFont,
        kHorizontalAlignment,
        kVerticalAlignment,
        kPicture,
        kAnimationIndex,
        kDyeMaskPicture,
        kDyeMaskAnimationIndex,
        kPictureDisplacement,
        kTextDisplacement,
        kPictureIncludesMargin,
        kPropertyCount
    };

    static Name propertyName(eProperty property);

    void rebuild(const IStyleElement& element, const StyleSet& styles);
    bool isBuilt() const { return built_; }
    const PropertyList& list(eProperty property) const { return lists_[property]; }
    const tPropertyValue* find(const IStyleElement& element, eProperty property) const {
        return lists_[property].find(element);
    }

    // Style resolutions in this process, for tests and benchmarks.
    static long resolutions();

private:
    std::array<PropertyList, kPropertyCount> lists_;
    bool built_ = false;
};

} // namespace VWL
