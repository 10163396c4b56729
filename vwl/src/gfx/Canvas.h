#pragma once

#include "gp/src/common/String.h"
#include "uia/src/Geometry.h"

#include <cstddef>
#include <cstdint>

namespace VWL {

class Font;
class Picture;

// Where widgets draw. Coordinates are relative to the current origin and every
// operation is cut by the current clip rectangle, so a widget paints in its own
// coordinates and can never draw outside the piece of the window being
// repainted. Colours are 32-bit ARGB with straight (not premultiplied) alpha in
// the top byte; a colour whose alpha is 0 draws nothing, any other alpha is
// composited over what is there.
class Canvas {
public:
    // Text placement codes, as the stylesheet's alignment keywords store them.
    // Any other horizontal value places like kLeft, any other vertical like kTop.
    enum eHorizontalAlignment { kLeft = 4096, kRight = 1, kHorizontalCenter = 0 };
    enum eVerticalAlignment { kTop = 256, kBottom = 16, kVerticalCenter = 0 };

    virtual ~Canvas() = default;

    // --- Origin and clip: each set pushes, each restore pops the last set. ---

    // `origin` is in buffer (window) coordinates, not relative to the current one.
    virtual void setOrigin(const UIA::tPoint& origin) = 0;
    virtual void restoreOrigin() = 0;
    virtual UIA::tPoint origin() const = 0;
    // The new clip is `rect` (relative to the origin) cut by the current clip.
    virtual void setClip(const UIA::tRect& rect) = 0;
    virtual void restoreClip() = 0;
    // The current clip, relative to the current origin.
    virtual UIA::tRect clip() const = 0;
    // Whether anything drawn into `rect` could change a pixel.
    virtual bool meetsClip(const UIA::tRect& rect) const = 0;

    // --- Shapes ---

    virtual void fillRect(const UIA::tRect& rect, std::uint32_t argb) = 0;
    // A one-pixel line along the inside of `rect`.
    virtual void frameRect(const UIA::tRect& rect, std::uint32_t argb) = 0;
    // Replaces every pixel inside the clip, alpha included, without compositing.
    virtual void clear(std::uint32_t argb) = 0;

    // --- Pictures: `frame` picks one of the picture's animation frames (clamped). ---

    // The frame at its own size with its top-left corner at `at`.
    virtual void drawPicture(const Picture& picture, int frame, const UIA::tPoint& at) = 0;
    // The frame stretched into `target` in the directions the picture is
    // resizable, its fixed borders kept unscaled; in a direction it is not
    // resizable the frame keeps its size, at the target's left or top.
    virtual void drawPictureResized(const Picture& picture, int frame,
                                    const UIA::tRect& target) = 0;
    // A dye mask: each mask pixel's alpha times its intensity gives how much of
    // `tint` covers the pixel below. Placed like drawPictureResized.
    virtual void drawDyeMask(const Picture& mask, int frame, const UIA::tRect& target,
                             std::uint32_t tint) = 0;

    // --- Text: one line of UTF-16 text; surrogate pairs are one character. ---

    // Draws `text` inside `area` (and cut by it), placed by the alignment codes.
    virtual void drawText(const GP::String& text, const Font& font, std::uint32_t argb,
                          const UIA::tRect& area, int horizontalAlignment,
                          int verticalAlignment) = 0;
    // The advance of the whole text in pixels, kerning included.
    virtual int textWidth(const GP::String& text, const Font& font) = 0;
    // The distance from one line's top to the next line's top.
    virtual int lineHeight(const Font& font) = 0;
    // How many UTF-16 units from the start of `text` fit into `width` pixels;
    // never ends between the two halves of a surrogate pair.
    virtual std::size_t fittingLength(const GP::String& text, const Font& font, int width) = 0;
    // The text unchanged when it fits into `width`; otherwise its longest start
    // that fits together with an ellipsis, followed by the ellipsis.
    virtual GP::String shortenText(const GP::String& text, const Font& font, int width) = 0;

    // --- The buffer itself ---

    // Resizes the buffer only when the size differs; true when it did.
    virtual bool resize(const UIA::tSize& size) = 0;
    virtual UIA::tSize size() const = 0;
    // Replaces one pixel (relative to the origin, inside the clip) without compositing.
    virtual void setPixel(const UIA::tPoint& at, std::uint32_t argb) = 0;
    // The pixel at `at` relative to the origin; 0 outside the buffer.
    virtual std::uint32_t pixel(const UIA::tPoint& at) const = 0;
};

} // namespace VWL
