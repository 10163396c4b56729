#pragma once

#include "uia/src/BackBuffer.h"
#include "vwl/src/gfx/Canvas.h"
#include "vwl/src/raster/BitmapView.h"

#include <memory>
#include <vector>

namespace VWL {

// The canvas over a window's back buffer (or a buffer of its own). Whatever it
// draws is marked as damaged in the buffer, so the window copies exactly the
// pixels that changed to the screen.
//
// Widgets draw in units; the canvas turns them into the buffer's device
// pixels at its scale: rectangles by their rounded edges, lines as thick as
// one unit, pictures from their rendering for the scale, text by the font at
// the scaled size. Measuring text stays in units, in the unscaled font, as
// layout measures it. The buffer's size and resize are in device pixels.
class BackgroundDrawingCanvas : public Canvas {
public:
    // Draws into the window's buffer, which must outlive the canvas.
    explicit BackgroundDrawingCanvas(UIA::BackBuffer& buffer, double scale = 1);
    // Draws into a buffer of its own, of the given size.
    explicit BackgroundDrawingCanvas(const UIA::tSize& size = {}, double scale = 1);

    double scale() const { return scale_; }

    UIA::BackBuffer& buffer() { return *buffer_; }
    // The pixels with the current clip in buffer coordinates.
    Raster::tBitmapView bitmap() const;

    void setOrigin(const UIA::tPoint& origin) override;
    void restoreOrigin() override;
    UIA::tPoint origin() const override;
    void setClip(const UIA::tRect& rect) override;
    void restoreClip() override;
    UIA::tRect clip() const override;
    bool meetsClip(const UIA::tRect& rect) const override;

    void fillRect(const UIA::tRect& rect, std::uint32_t argb) override;
    void frameRect(const UIA::tRect& rect, std::uint32_t argb) override;
    void clear(std::uint32_t argb) override;

    void drawPicture(const Picture& picture, int frame, const UIA::tPoint& at) override;
    void drawPictureResized(const Picture& picture, int frame, const UIA::tRect& target) override;
    void drawDyeMask(const Picture& mask, int frame, const UIA::tRect& target,
                     std::uint32_t tint) override;

    void drawText(const GP::String& text, const Font& font, std::uint32_t argb,
                  const UIA::tRect& area, int horizontalAlignment, int verticalAlignment) override;
    int textWidth(const GP::String& text, const Font& font) override;
    int lineHeight(const Font& font) override;
    std::size_t fittingLength(const GP::String& text, const Font& font, int width) override;
    GP::String shortenText(const GP::String& text, const Font& font, int width) override;

    // Only a buffer of the canvas's own is resized; a window sizes its buffer itself.
    bool resize(const UIA::tSize& size) override;
    UIA::tSize size() const override;
    void setPixel(const UIA::tPoint& at, std::uint32_t argb) override;
    std::uint32_t pixel(const UIA::tPoint& at) const override;

private:
    // `rect` relative to the origin, in buffer coordinates.
    UIA::tRect toBuffer(const UIA::tRect& rect) const;
    // The clip in buffer coordinates, cut by the buffer.
    UIA::tRect bufferClip() const;
    void damage(const UIA::tRect& bufferRect);

    double scale_ = 1;
    std::unique_ptr<UIA::BackBuffer> own_;
    UIA::BackBuffer* buffer_;
    std::vector<UIA::tPoint> origins_;  // the current origin is the last
    std::vector<UIA::tRect> clips_;     // in buffer coordinates; the current one is the last
    std::vector<UIA::tRect> unitClips_; // the same in window units
};

} // namespace VWL
