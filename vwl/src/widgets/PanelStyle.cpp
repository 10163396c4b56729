/*
 * Holds one property list per painter property, built from the style set in a single pass, and
 * counts those builds across the process. propertyName maps each enum value to its interned style
 * name, which rebuild hands to the style set, so the name table must follow the enum's order.
 */
#include "vwl/src/widgets/PanelStyle.h"

#include <atomic>

namespace VWL {

namespace {
// Counts rebuild calls; relaxed ordering is enough for a plain tally.
std::atomic<long> gResolutions{0};

const char* const kNames[PanelStyle::kPropertyCount] = {
    "background-color",
    "selection-background-color",
    "foreground-color",
    "selection-foreground-color",
    "dye-color",
    "background-border-color",
    "foreground-border-color",
    "background-color-palette",
    "selection-background-color-palette",
    "foreground-color-palette",
    "selection-foreground-color-palette",
    "dye-color-palette",
    "background-border-color-palette",
    "foreground-border-color-palette",
    "font",
    "horizontal-alignment",
    "vertical-alignment",
    "picture",
    "animation-index",
    "dye-mask-picture",
    "dye-mask-animation-index",
    "picture-displacement",
    "text-displacement",
    "picture-includes-margin",
};
} // namespace

Name PanelStyle::propertyName(eProperty property) {
    // Built on the first call, so each name is interned only once.
    static const std::array<Name, kPropertyCount> names = [] {
        std::array<Name, kPropertyCount> n;
        for (int i = 0; i < kPropertyCount; ++i)
            n[i] = Name(kNames[i]);
        return n;
    }();
    return names[property];
}

void PanelStyle::rebuild(const IStyleElement& element, const StyleSet& styles) {
    for (int i = 0; i < kPropertyCount; ++i)
        lists_[i] = styles.buildList(element, propertyName(eProperty(i)));
    built_ = true;
    gResolutions.fetch_add(1, std::memory_order_relaxed);
}

long PanelStyle::resolutions() {
    return gResolutions.load(std::memory_order_relaxed);
}

} // namespace VWL
