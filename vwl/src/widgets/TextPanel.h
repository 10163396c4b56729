#pragma once

#include "vwl/src/widgets/PanelDrawer.h"
#include "vwl/src/widgets/WidgetTemplate.h"

namespace VWL {

// The text's width and line height with the widget's font, each capped by the
// maximum size when there is one.
UIA::tSize measureTextPanel(const PanelDrawer& drawer, const Widget& widget,
                            const GP::String& text);

// A widget with one line of text drawn by its panel drawer (T = Button, Label).
template <class T> class TextPanel : public WidgetTemplate<T> {
public:
    const GP::String& text() const { return text_; }
    void setText(const GP::String& text) override { setText(text, nullptr); }
    // Sets the text and the style class (none given: the class stays).
    void setText(const GP::String& text, const char* styleClass);

    // When on and attached, each text change sizes the widget to its text.
    void setAutoSize(bool on) { autoSize_ = on; }
    bool autoSize() const { return autoSize_; }

    void applyStyle() override;
    void rebuildPainter() override { drawer_.rebuild(*this); }
    PanelDrawer& drawer() { return drawer_; }
    GP::String displayText() const override { return text_; }

private:
    void sizeToText();

    GP::String text_;
    PanelDrawer drawer_;
    bool autoSize_ = false;
};

template <class T> void TextPanel<T>::setText(const GP::String& text, const char* styleClass) {
    const bool changed = text != text_;
    text_ = text;
    this->setFlag(Widget::kContentSet, true);
    if (!this->paintFunction())
        this->setPaintFunction([this](Widget& widget, PaintContext& context) {
            drawer_.drawTextPanel(widget, context, text_);
        });
    this->setStyleClass(styleClass);
    if (changed) {
        this->requestRepaint();
        sizeToText();
    }
}

template <class T> void TextPanel<T>::applyStyle() {
    Widget::applyStyle();
    sizeToText();
}

template <class T> void TextPanel<T>::sizeToText() {
    if (!autoSize_ || !this->pane())
        return;
    const UIA::tSize measured = measureTextPanel(drawer_, *this, text_);
    this->setSize(measured.width, this->height());
    this->setSize(this->width(), measured.height);
}

} // namespace VWL
