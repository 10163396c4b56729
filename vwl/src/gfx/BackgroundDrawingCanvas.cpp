/*
 * Draws widget graphics into a UIA::BackBuffer, taking unit coordinates relative to the top of an
 * origin stack and turning them into device pixels at the canvas scale. Clips form a stack too,
 * kept twice: in buffer pixels for drawing, and in units so that clip() can give back exact unit
 * edges. Each drawing call maps its rect through toBuffer, draws with a Raster routine cut by
 * bufferClip, then marks the touched area damaged, also cut by the clip. Stretched pictures and
 * dye masks that resample and are small enough are rendered once per size into the picture's cache
 * and blended from there.
 */
#include "vwl/src/gfx/BackgroundDrawingCanvas.h"

#include "uia/src/DisplayScale.h"
#include "vwl/src/gfx/Font.h"
#include "vwl/src/gfx/Picture.h"
#include "vwl/src/gfx/TextLayout.h"
#include "vwl/src/raster/Fill.h"
#include "vwl/src/raster/PictureBlit.h"

#include <algorithm>
#include <climits>

namespace VWL {

namespace {

// Before any clip is set everything may be drawn.
constexpr UIA::tRect kUnclipped{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};

// Frames are stacked vertically in the picture: the source spans the whole bitmap (stride =
// width), and its frame is the band from frameTop(frame) that is frameHeight rows tall. Fixed
// edges and resizability are copied from the picture's properties.
Raster::tStretchSource frameOf(const Picture& picture, int frame) {
    const tPictureProperties& p = picture.properties();
    Raster::tStretchSource source;
    source.bitmap = {picture.pixels().data(), picture.width(), picture.height(), picture.width()};
    const int top = picture.frameTop(frame);
    source.frame = {0, top, picture.width(), top + picture.frameHeight()};
    source.fixedLeft = p.fixedLeft;
    source.fixedTop = p.fixedTop;
    source.fixedRight = p.fixedRight;
    source.fixedBottom = p.fixedBottom;
    source.horizontal = p.resizableHorizontally;
    source.vertical = p.resizableVertically;
    return source;
}

// Where a picture drawn into `target` can change pixels.
UIA::tRect stretchedArea(const Raster::tStretchSource& source, const UIA::tRect& target) {
    // In a direction that cannot be resized, the picture keeps its frame's size from the target's
    // top or left edge. A 20x10 frame into 0,0,100,40, resizable only horizontally, covers
    // 0,0,100,10.
    UIA::tRect area = target;
    if (!source.horizontal)
        area.right = area.left + source.frame.width();
    if (!source.vertical)
        area.bottom = area.top + source.frame.height();
    return area;
}

// Whether drawing into `target` resamples any pixel.
bool scales(const Raster::tStretchSource& source, const UIA::tRect& target) {
    // A frame of 20x10 drawn into a 20x10 target copies pixels one to one, so it is false; drawn
    // into 40x10 with horizontal resizing, it is true.
    return (source.horizontal && target.width() != source.frame.width()) ||
           (source.vertical && target.height() != source.frame.height());
}

// A kept rendering pays where a widget is repainted whole (a button that
// lights up); a window-sized panel is repainted in small parts (the wheel's
// frames) and drawn directly, so that it holds no copy of the window.
constexpr long kMaxKeptPixels = 256L * 256L;

// Draws a stretched picture or dye mask from its kept rendering, made once
// per size. Blending a rendering that was itself blended onto transparent
// pixels gives exactly the pixels of blending the picture directly: "over"
// onto a transparent pixel returns the source, and the nine slices never
// overlap. Returns false when the picture is drawn directly instead.
bool drawKept(const Raster::tBitmapView& dst, const UIA::tRect& clip, const Picture& picture,
              const Raster::tStretchSource& source, const UIA::tRect& target, bool dye,
              std::uint32_t tint) {
    // A rendering is made only when the draw resamples (an unscaled blit is already cheap), the
    // area is not empty, and the area has at most 256*256 = 65536 pixels. A 300x300 panel (90000
    // pixels) is drawn directly. When the clip misses the area entirely, nothing is drawn and
    // nothing is cached.
    const UIA::tRect drawn = stretchedArea(source, target);
    const long pixels = long(drawn.width()) * drawn.height();
    if (!scales(source, target) || drawn.isEmpty() || pixels > kMaxKeptPixels ||
        intersect(clip, drawn).isEmpty())
        return false;
    // The key holds every input that changes the rendering; the tint is zeroed when not dyeing, so
    // it cannot split the cache of plain pictures.
    tStretchKey key;
    key.frame = source.frame;
    key.fixedLeft = source.fixedLeft;
    key.fixedTop = source.fixedTop;
    key.fixedRight = source.fixedRight;
    key.fixedBottom = source.fixedBottom;
    key.horizontal = source.horizontal;
    key.vertical = source.vertical;
    key.width = drawn.width();
    key.height = drawn.height();
    key.dye = dye;
    key.tint = dye ? tint : 0;
    // The filler draws at 0,0, so one rendering serves the same size drawn anywhere.
    const auto rendering =
        picture.stretchedRenderings().get(key, [&](std::vector<std::uint32_t>& out) {
            const Raster::tBitmapView view{out.data(), key.width, key.height, key.width};
            const UIA::tRect whole{0, 0, target.width(), target.height()};
            if (dye)
                Raster::blendDyeMask(view, view.bounds(), source, whole, tint);
            else
                Raster::blendStretched(view, view.bounds(), source, whole);
        });
    const Raster::tConstBitmapView kept{rendering->data(), key.width, key.height, key.width};
    // The kept bitmap and `drawn` have the same size, so this blends it in place, cut by the clip.
    Raster::blendScaled(dst, clip, kept, kept.bounds(), drawn);
    return true;
}

} // namespace

BackgroundDrawingCanvas::BackgroundDrawingCanvas(UIA::BackBuffer& buffer, double scale)
    : scale_(scale > 0 ? scale : 1), buffer_(&buffer) {}

BackgroundDrawingCanvas::BackgroundDrawingCanvas(const UIA::tSize& size, double scale)
    : scale_(scale > 0 ? scale : 1), own_(std::make_unique<UIA::BackBuffer>()),
      buffer_(own_.get()) {
    buffer_->resize(size.width, size.height);
}

Raster::tBitmapView BackgroundDrawingCanvas::bitmap() const {
    return {buffer_->pixels(), buffer_->width(), buffer_->height(), buffer_->stride()};
}

void BackgroundDrawingCanvas::setOrigin(const UIA::tPoint& origin) {
    // The pushed origin is used as given, not added to the one below it; a restoreOrigin with
    // nothing pushed is ignored.
    origins_.push_back(origin);
}

void BackgroundDrawingCanvas::restoreOrigin() {
    if (!origins_.empty())
        origins_.pop_back();
}

UIA::tPoint BackgroundDrawingCanvas::origin() const {
    return origins_.empty() ? UIA::tPoint{} : origins_.back();
}

void BackgroundDrawingCanvas::setClip(const UIA::tRect& rect) {
    const UIA::tRect current = clips_.empty() ? kUnclipped : clips_.back();
    // Each new clip is intersected with the current one, so nested clips only shrink. The buffer
    // copy goes through toBuffer (origin and scale), while the unit copy is only offset by the
    // origin.
    clips_.push_back(intersect(current, toBuffer(rect)));
    const UIA::tPoint o = origin();
    const UIA::tRect currentUnits = unitClips_.empty() ? kUnclipped : unitClips_.back();
    unitClips_.push_back(intersect(currentUnits, Raster::offsetRect(rect, o.x, o.y)));
}

void BackgroundDrawingCanvas::restoreClip() {
    // setClip pushes onto both stacks, so both are popped together.
    if (!clips_.empty())
        clips_.pop_back();
    if (!unitClips_.empty())
        unitClips_.pop_back();
}

UIA::tRect BackgroundDrawingCanvas::clip() const {
    const UIA::tPoint o = origin();
    // At scale 1, buffer pixels are units. With origin 10,5 and a buffer clip of 10,5,30,25, the
    // result is 0,0,20,20.
    if (scale_ == 1)
        return Raster::offsetRect(bufferClip(), -o.x, -o.y);
    // Kept in units as well: device edges are rounded and would not give them back.
    const UIA::tRect all = UIA::coveringUnits({0, 0, buffer_->width(), buffer_->height()}, scale_);
    const UIA::tRect units = unitClips_.empty() ? all : intersect(all, unitClips_.back());
    return Raster::offsetRect(units, -o.x, -o.y);
}

bool BackgroundDrawingCanvas::meetsClip(const UIA::tRect& rect) const {
    return !intersect(bufferClip(), toBuffer(rect)).isEmpty();
}

void BackgroundDrawingCanvas::fillRect(const UIA::tRect& rect, std::uint32_t argb) {
    // A fully transparent colour draws nothing and marks nothing damaged.
    if ((argb >> 24) == 0)
        return;
    const UIA::tRect target = toBuffer(rect);
    Raster::fillRect(bitmap(), bufferClip(), target, argb);
    damage(target);
}

void BackgroundDrawingCanvas::frameRect(const UIA::tRect& rect, std::uint32_t argb) {
    if ((argb >> 24) == 0)
        return;
    const UIA::tRect target = toBuffer(rect);
    // A line one unit thick, in whole device pixels.
    const int thickness = std::max(1, UIA::toDevice(1, scale_));
    // A frame too small to be hollow is filled. Otherwise four bands are drawn: top and bottom at
    // full width, and the sides between them, so that no pixel is covered twice. For 0,0,10,10
    // with thickness 2, the bands are rows 0..2 and 8..10, then columns 0..2 and 8..10 over rows
    // 2..8.
    if (thickness == 1)
        Raster::frameRect(bitmap(), bufferClip(), target, argb);
    else if (target.width() <= 2 * thickness || target.height() <= 2 * thickness)
        Raster::fillRect(bitmap(), bufferClip(), target, argb);
    else {
        const int l = target.left, t = target.top, r = target.right, b = target.bottom;
        const UIA::tRect sides[] = {{l, t, r, t + thickness},
                                    {l, b - thickness, r, b},
                                    {l, t + thickness, l + thickness, b - thickness},
                                    {r - thickness, t + thickness, r, b - thickness}};
        for (const UIA::tRect& side : sides)
            Raster::fillRect(bitmap(), bufferClip(), side, argb);
    }
    damage(target);
}

void BackgroundDrawingCanvas::clear(std::uint32_t argb) {
    // Pixels are replaced, not blended, and only inside the clip; the whole buffer is cleared only
    // when no clip is set.
    const UIA::tRect area = bufferClip();
    Raster::replaceRect(bitmap(), area, area, argb);
    damage(area);
}

void BackgroundDrawingCanvas::drawPicture(const Picture& picture, int frame,
                                          const UIA::tPoint& at) {
    Raster::tStretchSource source = frameOf(picture.atScale(scale_), frame);
    // An unresized picture keeps its frame's size; an empty rect through toBuffer gives the device
    // position of `at`.
    source.horizontal = source.vertical = false;
    const UIA::tRect corner = toBuffer({at.x, at.y, at.x, at.y});
    const UIA::tRect target{corner.left, corner.top, corner.left + source.frame.width(),
                            corner.top + source.frame.height()};
    Raster::blendStretched(bitmap(), bufferClip(), source, target);
    damage(target);
}

void BackgroundDrawingCanvas::drawPictureResized(const Picture& picture, int frame,
                                                 const UIA::tRect& target) {
    const Picture& scaled = picture.atScale(scale_);
    const Raster::tStretchSource source = frameOf(scaled, frame);
    const UIA::tRect area = toBuffer(target);
    if (!drawKept(bitmap(), bufferClip(), scaled, source, area, false, 0))
        Raster::blendStretched(bitmap(), bufferClip(), source, area);
    // Only the stretched area is damaged, since fixed directions draw less than the target.
    damage(stretchedArea(source, area));
}

void BackgroundDrawingCanvas::drawDyeMask(const Picture& mask, int frame, const UIA::tRect& target,
                                          std::uint32_t tint) {
    // A transparent tint would change nothing, so nothing is drawn.
    if ((tint >> 24) == 0)
        return;
    const Picture& scaled = mask.atScale(scale_);
    const Raster::tStretchSource source = frameOf(scaled, frame);
    const UIA::tRect area = toBuffer(target);
    if (!drawKept(bitmap(), bufferClip(), scaled, source, area, true, tint))
        Raster::blendDyeMask(bitmap(), bufferClip(), source, area, tint);
    damage(stretchedArea(source, area));
}

void BackgroundDrawingCanvas::drawText(const GP::String& text, const Font& font, std::uint32_t argb,
                                       const UIA::tRect& area, int horizontalAlignment,
                                       int verticalAlignment) {
    // An empty text or a transparent colour draws nothing and damages nothing.
    if ((argb >> 24) == 0 || text.empty())
        return;
    const UIA::tRect target = toBuffer(area);
    TextLayout::draw(bitmap(), bufferClip(), text, font.atScale(scale_), argb, target,
                     horizontalAlignment, verticalAlignment);
    damage(target);
}

int BackgroundDrawingCanvas::textWidth(const GP::String& text, const Font& font) {
    // Measured in units with the unscaled font, as the header says layout measures.
    return TextLayout::width(text, font);
}

int BackgroundDrawingCanvas::lineHeight(const Font& font) {
    return TextLayout::lineHeight(font);
}

std::size_t BackgroundDrawingCanvas::fittingLength(const GP::String& text, const Font& font,
                                                   int width) {
    return TextLayout::fittingLength(text, font, width);
}

GP::String BackgroundDrawingCanvas::shortenText(const GP::String& text, const Font& font,
                                                int width) {
    // Shortened as it will be drawn: the scaled font is not exactly the
    // unscaled one enlarged.
    return TextLayout::shorten(text, font.atScale(scale_), UIA::toDevice(width, scale_));
}

bool BackgroundDrawingCanvas::resize(const UIA::tSize& size) {
    // Returns false when the size is unchanged; after a resize, the whole buffer is damaged.
    if (size.width == buffer_->width() && size.height == buffer_->height())
        return false;
    // A window's buffer may live in memory shared with the display server;
    // only the window can give it a new size.
    if (!own_)
        return false;
    buffer_->resize(size.width, size.height);
    buffer_->damageAll();
    return true;
}

UIA::tSize BackgroundDrawingCanvas::size() const {
    return {buffer_->width(), buffer_->height()};
}

void BackgroundDrawingCanvas::setPixel(const UIA::tPoint& at, std::uint32_t argb) {
    const UIA::tRect target = toBuffer({at.x, at.y, at.x + 1, at.y + 1});
    Raster::replaceRect(bitmap(), bufferClip(), target, argb);
    damage(target);
}

std::uint32_t BackgroundDrawingCanvas::pixel(const UIA::tPoint& at) const {
    const UIA::tPoint o = origin();
    const int x = UIA::toDevice(at.x + o.x, scale_), y = UIA::toDevice(at.y + o.y, scale_);
    // Points outside the buffer read as 0; the clip is not applied when reading.
    if (x < 0 || y < 0 || x >= buffer_->width() || y >= buffer_->height())
        return 0;
    return buffer_->pixel(x, y);
}

UIA::tRect BackgroundDrawingCanvas::toBuffer(const UIA::tRect& rect) const {
    const UIA::tPoint o = origin();
    const UIA::tRect units = Raster::offsetRect(rect, o.x, o.y);
    return scale_ == 1 ? units : UIA::toDevice(units, scale_);
}

UIA::tRect BackgroundDrawingCanvas::bufferClip() const {
    const UIA::tRect all{0, 0, buffer_->width(), buffer_->height()};
    return clips_.empty() ? all : intersect(all, clips_.back());
}

// Drawing calls may pass unclipped targets, because the damage is cut to the clip here.
void BackgroundDrawingCanvas::damage(const UIA::tRect& bufferRect) {
    buffer_->damage(intersect(bufferRect, bufferClip()));
}

} // namespace VWL
