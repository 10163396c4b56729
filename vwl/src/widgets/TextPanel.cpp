/*
 * Measures a one-line text panel for auto sizing.
 */
#include "vwl/src/widgets/TextPanel.h"

#include "vwl/src/gfx/Font.h"
#include "vwl/src/gfx/TextLayout.h"

namespace VWL {

UIA::tSize measureTextPanel(const PanelDrawer& drawer, const Widget& widget,
                            const GP::String& text) {
    const std::shared_ptr<const Font> font = drawer.font(widget);
    // Without a font the current size is kept. A maximum of 0 or less means no cap: text 180 wide
    // under max-width 150 yields 150.
    if (!font)
        return widget.size();
    int width = TextLayout::width(text, *font);
    int height = TextLayout::lineHeight(*font);
    if (widget.maxWidth() > 0 && width > widget.maxWidth())
        width = widget.maxWidth();
    if (widget.maxHeight() > 0 && height > widget.maxHeight())
        height = widget.maxHeight();
    return {width, height};
}

} // namespace VWL
