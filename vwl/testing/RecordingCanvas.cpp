/*
 * A canvas for tests that draws nothing and appends one tCanvasCall per drawing call to calls_,
 * with the rectangle already in buffer coordinates and the clip in force at that moment. Origins
 * and clips are two stacks: setOrigin pushes the given point as it is, and setClip pushes its
 * rectangle in buffer coordinates, intersected with the clip below it. record reads the top of
 * both stacks, so each entry reflects the state when it was made. Text measurement goes to
 * TextLayout, or to a count of non-control characters times a fixed advance once setFixedMetrics
 * gives one above 0.
 */
#include "vwl/testing/RecordingCanvas.h"

#include "vwl/src/gfx/Font.h"
#include "vwl/src/gfx/Picture.h"
#include "vwl/src/gfx/TextLayout.h"

#include <climits>
#include <sstream>

namespace VWL::TestSupport {

namespace {
// Halved limits leave room for clip() to subtract an origin and for toBuffer to add one without
// overflowing int.
constexpr UIA::tRect kUnclipped{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};

// C0 controls, DEL and the C1 range 0x7f to 0x9f; fixed metrics give these no width.
bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c < 0xa0);
}
} // namespace

const char* tCanvasCall::name(eOp op) {
    switch (op) {
    case FillRect:
        return "fillRect";
    case FrameRect:
        return "frameRect";
    case Clear:
        return "clear";
    case DrawPicture:
        return "drawPicture";
    case DrawPictureResized:
        return "drawPictureResized";
    case DrawDyeMask:
        return "drawDyeMask";
    case DrawText:
        return "drawText";
    case SetPixel:
        return "setPixel";
    case Resize:
        return "resize";
    }
    // Reached only for a value outside the enumerators, such as an int cast to eOp.
    return "?";
}

std::vector<tCanvasCall> RecordingCanvas::callsOf(tCanvasCall::eOp op) const {
    std::vector<tCanvasCall> result;
    for (const tCanvasCall& call : calls_)
        if (call.op == op)
            result.push_back(call);
    return result;
}

std::string RecordingCanvas::describe() const {
    std::ostringstream out;
    for (const tCanvasCall& c : calls_) {
        out << tCanvasCall::name(c.op) << " [" << c.rect.left << ',' << c.rect.top << ' '
            << c.rect.right << ',' << c.rect.bottom << "] clip [" << c.clip.left << ','
            << c.clip.top << ' ' << c.clip.right << ',' << c.clip.bottom << "] colour 0x"
            << std::hex << c.colour << std::dec << " frame " << c.frame;
        // Switches back to decimal after the colour so the frame number and later lines print in
        // decimal.
        if (!c.text.empty())
            out << " \"" << GP::toUtf8(c.text) << '"';
        out << '\n';
    }
    return out.str();
}

void RecordingCanvas::setFixedMetrics(int advance, int lineHeight) {
    fixedAdvance_ = advance;
    fixedLineHeight_ = lineHeight;
}

void RecordingCanvas::setOrigin(const UIA::tPoint& origin) {
    // The point replaces the current origin and is not added to the one below it; restoreOrigin
    // brings the earlier one back.
    origins_.push_back(origin);
}

void RecordingCanvas::restoreOrigin() {
    if (!origins_.empty())
        origins_.pop_back();
}

UIA::tPoint RecordingCanvas::origin() const {
    return origins_.empty() ? UIA::tPoint{} : origins_.back();
}

void RecordingCanvas::setClip(const UIA::tRect& rect) {
    // A nested clip can only shrink. With clip {10,10,100,100} and origin (10,10), setClip
    // {0,0,200,50} becomes {10,10,210,60}, which is intersected to {10,10,100,60}.
    clips_.push_back(intersect(currentClip(), toBuffer(rect)));
}

void RecordingCanvas::restoreClip() {
    if (!clips_.empty())
        clips_.pop_back();
}

UIA::tRect RecordingCanvas::clip() const {
    const UIA::tRect c = currentClip();
    const UIA::tPoint o = origin();
    // Gives the clip back in caller coordinates: {10,10,100,60} with origin (10,10) reads as
    // {0,0,90,50}.
    return {c.left - o.x, c.top - o.y, c.right - o.x, c.bottom - o.y};
}

bool RecordingCanvas::meetsClip(const UIA::tRect& rect) const {
    return !intersect(currentClip(), toBuffer(rect)).isEmpty();
}

void RecordingCanvas::fillRect(const UIA::tRect& rect, std::uint32_t argb) {
    record(tCanvasCall::FillRect, rect, argb);
}

void RecordingCanvas::frameRect(const UIA::tRect& rect, std::uint32_t argb) {
    record(tCanvasCall::FrameRect, rect, argb);
}

void RecordingCanvas::clear(std::uint32_t argb) {
    // clip() is in caller coordinates and record adds the origin back, so the recorded rect equals
    // the buffer clip.
    record(tCanvasCall::Clear, clip(), argb);
}

void RecordingCanvas::drawPicture(const Picture& picture, int frame, const UIA::tPoint& at) {
    tCanvasCall& call =
        record(tCanvasCall::DrawPicture,
               {at.x, at.y, at.x + picture.width(), at.y + picture.frameHeight()}, 0);
    call.picture = &picture;
    call.frame = frame;
}

void RecordingCanvas::drawPictureResized(const Picture& picture, int frame,
                                         const UIA::tRect& target) {
    tCanvasCall& call = record(tCanvasCall::DrawPictureResized, target, 0);
    call.picture = &picture;
    call.frame = frame;
}

void RecordingCanvas::drawDyeMask(const Picture& mask, int frame, const UIA::tRect& target,
                                  std::uint32_t tint) {
    tCanvasCall& call = record(tCanvasCall::DrawDyeMask, target, tint);
    call.picture = &mask;
    call.frame = frame;
}

void RecordingCanvas::drawText(const GP::String& text, const Font& font, std::uint32_t argb,
                               const UIA::tRect& area, int horizontalAlignment,
                               int verticalAlignment) {
    tCanvasCall& call = record(tCanvasCall::DrawText, area, argb);
    call.text = text;
    call.font = &font;
    call.horizontalAlignment = horizontalAlignment;
    call.verticalAlignment = verticalAlignment;
}

int RecordingCanvas::fixedWidth(const GP::String& text) const {
    int count = 0;
    for (std::size_t i = 0; i < text.size();)
        count += isControl(TextLayout::nextCharacter(text, i)) ? 0 : 1;
    return count * fixedAdvance_;
}

int RecordingCanvas::textWidth(const GP::String& text, const Font& font) {
    return fixedAdvance_ > 0 ? fixedWidth(text) : TextLayout::width(text, font);
}

int RecordingCanvas::lineHeight(const Font& font) {
    return fixedLineHeight_ > 0 ? fixedLineHeight_ : TextLayout::lineHeight(font);
}

std::size_t RecordingCanvas::fittingLength(const GP::String& text, const Font& font, int width) {
    if (fixedAdvance_ <= 0)
        return TextLayout::fittingLength(text, font, width);
    int used = 0;
    for (std::size_t i = 0; i < text.size();) {
        // Remembers where the character starts, so that a character that overflows is left out
        // whole.
        const std::size_t start = i;
        if (!isControl(TextLayout::nextCharacter(text, i)))
            used += fixedAdvance_;
        // With advance 7 and width 20, "abcd" reaches 7, 14 and then 21 at 'c', so the result is
        // 2.
        if (used > width)
            return start;
    }
    return text.size();
}

GP::String RecordingCanvas::shortenText(const GP::String& text, const Font& font, int width) {
    if (fixedAdvance_ <= 0)
        return TextLayout::shorten(text, font, width);
    if (fixedWidth(text) <= width)
        return text;
    // If even the ellipsis is wider than width, nothing fits.
    if (fixedAdvance_ > width)
        return {};
    // One advance is kept back for the ellipsis. With advance 7, width 20 and "abcdef" (42 wide),
    // fittingLength gets 13 and returns 1, so the result is "a…".
    return text.substr(0, fittingLength(text, font, width - fixedAdvance_)) + u'\u2026';
}

bool RecordingCanvas::resize(const UIA::tSize& size) {
    // A resize to the same size returns false and records nothing, so the calls show only real
    // size changes.
    if (size.width == size_.width && size.height == size_.height)
        return false;
    size_ = size;
    record(tCanvasCall::Resize, {0, 0, size.width, size.height}, 0);
    return true;
}

void RecordingCanvas::setPixel(const UIA::tPoint& at, std::uint32_t argb) {
    record(tCanvasCall::SetPixel, {at.x, at.y, at.x + 1, at.y + 1}, argb);
}

tCanvasCall& RecordingCanvas::record(tCanvasCall::eOp op, const UIA::tRect& rect,
                                     std::uint32_t colour) {
    tCanvasCall call;
    call.op = op;
    call.rect = toBuffer(rect);
    call.clip = currentClip();
    call.origin = origin();
    call.colour = colour;
    calls_.push_back(std::move(call));
    return calls_.back();
}

UIA::tRect RecordingCanvas::toBuffer(const UIA::tRect& rect) const {
    const UIA::tPoint o = origin();
    return {rect.left + o.x, rect.top + o.y, rect.right + o.x, rect.bottom + o.y};
}

UIA::tRect RecordingCanvas::currentClip() const {
    return clips_.empty() ? kUnclipped : clips_.back();
}

} // namespace VWL::TestSupport
