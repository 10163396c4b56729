#pragma once

#include "gp/src/common/String.h"
#include "uia/src/Geometry.h"
#include "vwl/src/widgets/PanelStyle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace VWL {

class Font;
class Picture;
class Widget;
struct PaintContext;

// Alignment codes of the text output.
enum eTextAlignment {
    kAlignCenter = 0,
    kAlignRight = 1,
    kAlignBottom = 16,
    kAlignTop = 256,
    kAlignLeft = 4096,
};

// The one painter of the toolkit: background and border, a picture frame, a
// dye mask and the text, all from the widget's style.
class PanelDrawer {
public:
    // (text, font, available width) -> the text to draw.
    using TextFitter =
        std::function<GP::String(const GP::String& text, const Font* font, int width)>;
    // May change an animation index before it is used.
    using FrameIndexHook = std::function<int(const Widget& widget, int index)>;

    // Rebuilds the property lists; the widget's applyStyle calls it first.
    void rebuild(const Widget& widget);
    const PanelStyle& style() const { return style_; }

    void setTextFitter(TextFitter fitter) { fitter_ = std::move(fitter); }
    void setFrameIndexHook(FrameIndexHook hook) { frameHook_ = std::move(hook); }
    void setPaletteColorNumber(int number) { paletteColor_ = number; }
    int paletteColorNumber() const { return paletteColor_; }

    // Bars: background and picture, then the dye mask.
    void drawPanel(Widget& widget, PaintContext& context);
    // Text widgets: the panel, then the text fitted into the content rectangle.
    void drawTextPanel(Widget& widget, PaintContext& context, const GP::String& text);
    // Multi-line labels: the panel, then one line after another.
    void drawLines(Widget& widget, PaintContext& context, const std::vector<GP::String>& lines,
                   int lineSpacing);

    // Reads of the current values (state conditions evaluated now).
    std::uint32_t color(const Widget& widget, int slot) const;
    std::shared_ptr<const Font> font(const Widget& widget) const;
    std::shared_ptr<const Picture> picture(const Widget& widget) const;
    int animationIndex(const Widget& widget) const;
    int horizontalAlignment(const Widget& widget) const;
    int verticalAlignment(const Widget& widget) const;
    UIA::tPoint textDisplacement(const Widget& widget) const;
    UIA::tPoint pictureDisplacement(const Widget& widget) const;

    // Keyword codes of "horizontal-alignment" and "vertical-alignment".
    static int horizontalCode(const std::string& word);
    static int verticalCode(const std::string& word);

private:
    void ensureBuilt(const Widget& widget);
    void drawBackground(Widget& widget, PaintContext& context);
    void drawText(Widget& widget, PaintContext& context, const GP::String& text,
                  const UIA::tRect& area);
    UIA::tRect pictureTarget(const Widget& widget) const;

    PanelStyle style_;
    TextFitter fitter_;
    FrameIndexHook frameHook_;
    int paletteColor_ = 0;
};

} // namespace VWL
