#pragma once

namespace VWL {

class Canvas;
class Region;
class Widget;

// Paints a tree into a canvas, limited to a region:
//   1. skip a widget that is hidden, not realised or has no visible rectangle;
//   2. its context: canvas, region, visible rectangle;
//   3. paint before the children, at the widget's window position;
//   4. the children in paint order that meet the region;
//   5. paint after the children (mode 2) when the style asks for it.
class PaintPass {
public:
    PaintPass(Canvas& canvas, const Region& region) : canvas_(canvas), region_(region) {}

    void run(Widget& root);

private:
    void visit(Widget& widget);
    void paintAt(Widget& widget, int mode);

    Canvas& canvas_;
    const Region& region_;
};

} // namespace VWL
