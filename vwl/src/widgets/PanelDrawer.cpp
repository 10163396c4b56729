/*
 * Paints a panel widget from its built style: background fill, border, picture, dye mask and
 * aligned text, each clipped to every region rectangle it meets. Colours are read by slot (0 fill,
 * 2 text, 4 dye tint, 5 border) and may be redirected through the pane's palette source.
 * drawPanel, drawTextPanel and drawLines build the style on first use, then draw the background
 * before any text.
 */
#include "vwl/src/widgets/PanelDrawer.h"

#include "vwl/src/gfx/Canvas.h"
#include "vwl/src/gfx/Font.h"
#include "vwl/src/gfx/Picture.h"
#include "vwl/src/widgets/Pane.h"
#include "vwl/src/widgets/Widget.h"

namespace VWL {

namespace {

bool drawn(std::uint32_t argb) {
    // A colour counts as drawn when its top byte, the alpha in ARGB, is nonzero, so 0x00FFFFFF and
    // an absent colour (0) are skipped.
    return (argb >> 24) != 0;
}

// Runs `draw` once per rectangle of the region that meets `target` (widget
// coordinates), with the canvas clipped to that piece.
template <class Draw>
void forEachPiece(const Widget& widget, PaintContext& context, const UIA::tRect& target,
                  Draw&& draw) {
    const UIA::tPoint at = widget.windowPosition();
    // The region and visible rectangle are in window coordinates, so the target moves there to be
    // intersected; each piece moves back for the clip because the canvas origin sits at the
    // widget.
    const UIA::tRect targetInWindow = target.offset(at.x, at.y);
    for (const UIA::tRect& rect : context.region->rects()) {
        const UIA::tRect piece =
            UIA::intersect(UIA::intersect(rect, context.visibleRect), targetInWindow);
        if (piece.isEmpty())
            continue;
        context.canvas->setClip(piece.offset(-at.x, -at.y));
        draw();
        context.canvas->restoreClip();
    }
}

UIA::tRect localRect(const Widget& widget) {
    return {0, 0, widget.width(), widget.height()};
}

UIA::tRect insetBy(const UIA::tRect& r, const tMargins& m) {
    return {r.left + m.left, r.top + m.top, r.right - m.right, r.bottom - m.bottom};
}

} // namespace

int PanelDrawer::horizontalCode(const std::string& word) {
    if (word == "left")
        return kAlignLeft;
    if (word == "right")
        return kAlignRight;
    if (word == "center")
        return kAlignCenter;
    // Any unknown word aligns left.
    return kAlignLeft;
}

int PanelDrawer::verticalCode(const std::string& word) {
    if (word == "top")
        return kAlignTop;
    if (word == "bottom")
        return kAlignBottom;
    if (word == "center")
        return kAlignCenter;
    return 4096;
}

void PanelDrawer::rebuild(const Widget& widget) {
    style_.rebuild(widget, widget.styleSet());
}

void PanelDrawer::ensureBuilt(const Widget& widget) {
    // The style is built once on first draw; later changes come in through rebuild.
    if (!style_.isBuilt())
        rebuild(widget);
}

std::uint32_t PanelDrawer::color(const Widget& widget, int slot) const {
    const Pane* pane = widget.pane();
    const Widget* source = pane ? pane->paletteSource() : nullptr;
    // The slot offsets both the colour property and its palette property.
    const PropertyList& colors =
        style_.list(PanelStyle::eProperty(PanelStyle::kBackgroundColor + slot));
    const PropertyList& palettes =
        style_.list(PanelStyle::eProperty(PanelStyle::kBackgroundColorPalette + slot));
    const tPropertyValue* c = colors.find(widget);
    const std::uint32_t plain = c ? c->toColor(0) : 0;
    const tPropertyValue* p = palettes.find(widget);
    const int number = p ? p->toInt(0) : 0;
    // A palette number of 0, or no pane to supply the palette source, keeps the plain colour.
    if (number == 0 || !source)
        return plain;
    char name[48];
    // A palette number of 3 with paletteColor_ 1 reads "palette3-color1" from the palette source;
    // a missing entry falls back to the plain colour.
    std::snprintf(name, sizeof name, "palette%d-color%d", number, paletteColor_);
    const tPropertyValue* entry = source->readProperty(Name(name));
    return entry ? entry->toColor(plain) : plain;
}

std::shared_ptr<const Font> PanelDrawer::font(const Widget& widget) const {
    const tPropertyValue* v = style_.find(widget, PanelStyle::kFont);
    return v ? v->toFont() : nullptr;
}

std::shared_ptr<const Picture> PanelDrawer::picture(const Widget& widget) const {
    const tPropertyValue* v = style_.find(widget, PanelStyle::kPicture);
    return v ? v->toPicture() : nullptr;
}

int PanelDrawer::animationIndex(const Widget& widget) const {
    const tPropertyValue* v = style_.find(widget, PanelStyle::kAnimationIndex);
    const int index = v ? v->toInt(0) : 0;
    // The frame hook, when set, may remap the style's frame index.
    return frameHook_ ? frameHook_(widget, index) : index;
}

int PanelDrawer::horizontalAlignment(const Widget& widget) const {
    const tPropertyValue* v = style_.find(widget, PanelStyle::kHorizontalAlignment);
    // With no property the text is centred; a property holding an unknown word aligns left.
    return v ? horizontalCode(v->toText()) : kAlignCenter;
}

int PanelDrawer::verticalAlignment(const Widget& widget) const {
    const tPropertyValue* v = style_.find(widget, PanelStyle::kVerticalAlignment);
    return v ? verticalCode(v->toText()) : kAlignCenter;
}

UIA::tPoint PanelDrawer::textDisplacement(const Widget& widget) const {
    const tPropertyValue* v = style_.find(widget, PanelStyle::kTextDisplacement);
    return v ? v->toPoint() : UIA::tPoint{};
}

UIA::tPoint PanelDrawer::pictureDisplacement(const Widget& widget) const {
    const tPropertyValue* v = style_.find(widget, PanelStyle::kPictureDisplacement);
    return v ? v->toPoint() : UIA::tPoint{};
}

UIA::tRect PanelDrawer::pictureTarget(const Widget& widget) const {
    const tPropertyValue* m = style_.find(widget, PanelStyle::kPictureIncludesMargin);
    const bool includesMargin = m && m->toBool(false);
    // The picture fills the content rectangle inside the margins unless the style says it includes
    // the margin; the displacement then shifts it.
    UIA::tRect target =
        includesMargin ? localRect(widget) : insetBy(localRect(widget), widget.margins());
    const UIA::tPoint d = pictureDisplacement(widget);
    return target.offset(d.x, d.y);
}

void PanelDrawer::drawBackground(Widget& widget, PaintContext& context) {
    Canvas& canvas = *context.canvas;
    // 1. Fill, border and picture.
    const std::uint32_t fill = color(widget, 0);
    const std::uint32_t border = color(widget, 5);
    const UIA::tRect whole = localRect(widget);
    // When neither fill nor border is drawn, the clipping loop is skipped entirely.
    if (drawn(fill) || drawn(border))
        forEachPiece(widget, context, whole, [&] {
            if (drawn(fill))
                canvas.fillRect(whole, fill);
            if (drawn(border))
                canvas.frameRect(whole, border);
        });
    if (auto pic = picture(widget)) {
        const UIA::tRect target = pictureTarget(widget);
        const int frame = animationIndex(widget);
        // A picture resizable on either axis is stretched to the target; otherwise it is drawn at
        // its own size from the target's top-left and clipped to the target.
        const bool resizable =
            pic->properties().resizableHorizontally || pic->properties().resizableVertically;
        forEachPiece(widget, context, target, [&] {
            if (resizable)
                canvas.drawPictureResized(*pic, frame, target);
            else
                canvas.drawPicture(*pic, frame, {target.left, target.top});
        });
    }
    // 2. Dye mask.
    const tPropertyValue* maskValue = style_.find(widget, PanelStyle::kDyeMaskPicture);
    // The dye mask comes after the picture, so it lies over it, tinted with slot 4; its frame also
    // goes through the frame hook.
    if (auto mask = maskValue ? maskValue->toPicture() : nullptr) {
        const UIA::tRect target = pictureTarget(widget);
        const tPropertyValue* indexValue = style_.find(widget, PanelStyle::kDyeMaskAnimationIndex);
        int frame = indexValue ? indexValue->toInt(0) : 0;
        if (frameHook_)
            frame = frameHook_(widget, frame);
        const std::uint32_t tint = color(widget, 4);
        forEachPiece(widget, context, target,
                     [&] { canvas.drawDyeMask(*mask, frame, target, tint); });
    }
}

void PanelDrawer::drawPanel(Widget& widget, PaintContext& context) {
    ensureBuilt(widget);
    drawBackground(widget, context);
}

void PanelDrawer::drawText(Widget& widget, PaintContext& context, const GP::String& text,
                           const UIA::tRect& area) {
    const std::uint32_t foreground = color(widget, 2);
    const std::shared_ptr<const Font> f = font(widget);
    // Nothing is drawn without a drawn foreground colour, a font and some text.
    if (!drawn(foreground) || !f || text.empty())
        return;
    Canvas& canvas = *context.canvas;
    const UIA::tPoint d = textDisplacement(widget);
    // The width shrinks by the horizontal displacement so the shifted text still fits: a 100-wide
    // area with d.x 6 shortens the text to 94. A set fitter replaces the canvas's own shortening.
    const int available = area.width() - d.x;
    const GP::String fitted =
        fitter_ ? fitter_(text, f.get(), available) : canvas.shortenText(text, *f, available);
    const UIA::tRect target = area.offset(d.x, d.y);
    const int h = horizontalAlignment(widget);
    const int v = verticalAlignment(widget);
    forEachPiece(widget, context, target,
                 [&] { canvas.drawText(fitted, *f, foreground, target, h, v); });
}

void PanelDrawer::drawTextPanel(Widget& widget, PaintContext& context, const GP::String& text) {
    ensureBuilt(widget);
    drawBackground(widget, context);
    // The text gets the content rectangle, the widget inset by its margins.
    drawText(widget, context, text, insetBy(localRect(widget), widget.margins()));
}

void PanelDrawer::drawLines(Widget& widget, PaintContext& context,
                            const std::vector<GP::String>& lines, int lineSpacing) {
    ensureBuilt(widget);
    drawBackground(widget, context);
    const std::shared_ptr<const Font> f = font(widget);
    if (!f)
        return;
    // Lines step by the font's line height plus spacing, each one line high from the content top:
    // height 14 and spacing 2 put lines at offsets 0, 16, 32. Lines below the visible rectangle
    // produce empty pieces and draw nothing.
    const int step = context.canvas->lineHeight(*f) + lineSpacing;
    UIA::tRect line = insetBy(localRect(widget), widget.margins());
    line.bottom = line.top + context.canvas->lineHeight(*f);
    for (const GP::String& text : lines) {
        drawText(widget, context, text, line);
        line = line.offset(0, step);
    }
}

} // namespace VWL
