#pragma once

#include "vwl/src/gfx/Canvas.h"

#include <string>
#include <vector>

namespace VWL::TestSupport {

// One drawing call as a RecordingCanvas saw it. Rectangles and points are in
// buffer coordinates (the origin added); `clip` is the clip at the time, in
// buffer coordinates too (huge while none is set).
struct tCanvasCall {
    enum eOp {
        FillRect,
        FrameRect,
        Clear,
        DrawPicture,
        DrawPictureResized,
        DrawDyeMask,
        DrawText,
        SetPixel,
        Resize
    };

    eOp op = FillRect;
    UIA::tRect rect; // the target; for DrawPicture the frame's size at the point
    UIA::tRect clip;
    UIA::tPoint origin;
    std::uint32_t colour = 0; // fill, frame, tint or text colour
    const Picture* picture = nullptr;
    int frame = 0;
    GP::String text;
    const Font* font = nullptr;
    int horizontalAlignment = 0;
    int verticalAlignment = 0;

    static const char* name(eOp op);
};

// A canvas that draws nothing and records every drawing call as it was made
// (colours with alpha 0 included, so a test can see whether a caller skips
// them). Origin and clip behave as on the real canvas. Text is measured with
// the real font, or with fixed metrics when a test sets them.
class RecordingCanvas : public Canvas {
public:
    const std::vector<tCanvasCall>& calls() const { return calls_; }
    std::vector<tCanvasCall> callsOf(tCanvasCall::eOp op) const;
    void clearCalls() { calls_.clear(); }
    // One line per call, for failure messages.
    std::string describe() const;
    // Open sets of origin and clip; both 0 after a balanced paint.
    std::size_t originDepth() const { return origins_.size(); }
    std::size_t clipDepth() const { return clips_.size(); }

    // Every character (not a control character) `advance` pixels wide, every
    // line `lineHeight` high, the ellipsis one character; 0 uses the real font.
    void setFixedMetrics(int advance, int lineHeight);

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

    bool resize(const UIA::tSize& size) override;
    UIA::tSize size() const override { return size_; }
    void setPixel(const UIA::tPoint& at, std::uint32_t argb) override;
    // The recorder holds no pixels.
    std::uint32_t pixel(const UIA::tPoint&) const override { return 0; }

private:
    tCanvasCall& record(tCanvasCall::eOp op, const UIA::tRect& rect, std::uint32_t colour);
    UIA::tRect toBuffer(const UIA::tRect& rect) const;
    UIA::tRect currentClip() const;
    int fixedWidth(const GP::String& text) const;

    std::vector<tCanvasCall> calls_;
    std::vector<UIA::tPoint> origins_;
    std::vector<UIA::tRect> clips_;
    UIA::tSize size_;
    int fixedAdvance_ = 0;
    int fixedLineHeight_ = 0;
};

} // namespace VWL::TestSupport
