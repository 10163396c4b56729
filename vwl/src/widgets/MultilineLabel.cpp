/*
 * Paints the wrapped lines through the panel drawer and, while height follows text, resizes the
 * widget after each rewrap so it holds all its lines.
 */
#include "vwl/src/widgets/MultilineLabel.h"

#include "vwl/src/gfx/Font.h"
#include "vwl/src/gfx/TextLayout.h"

namespace VWL {

Name MultilineLabel::getTypeName() const {
    static const Name name(kTypeName);
    return name;
}

void MultilineLabel::paint(PaintContext& context) {
    drawer().drawLines(*this, context, lines(), lineSpacing());
}

void MultilineLabel::rewrap() {
    MultilineText::rewrap();
    if (!heightFollowsText_ || !pane())
        return;
    const std::shared_ptr<const Font> font = drawer().font(*this);
    const int lineHeight = font ? TextLayout::lineHeight(*font) : 0;
    // lineStarts ends with a terminator, so its size minus one is the line count: starts {0, 6,
    // 12} with line height 14 and spacing 2 give 2 × 16 = 32.
    int height = int(lineStarts().size() - 1) * (lineHeight + lineSpacing());
    if (maxHeight() > 0 && height > maxHeight())
        height = maxHeight();
    setSize(width(), height);
}

void MultilineLabel::setHeightFollowsText(bool on) {
    if (heightFollowsText_ == on)
        return;
    heightFollowsText_ = on;
    rewrap();
}

} // namespace VWL
