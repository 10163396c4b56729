/*
 * Bar lays out its children along one axis. layout runs the breadth computer if set, then gives
 * the flexible child what length is left, then arranges the children with the styled spacing.
 * applyStyle reads "spacing" and then reports style declarations that conflict with automatic
 * breadth or length to the log listeners. Setters that change geometry request a new layout.
 */
#include "vwl/src/widgets/Bar.h"

#include "vwl/src/style/LogListeners.h"

namespace VWL {

namespace {
const Name kSpacing("spacing");
}

Bar::Bar() = default;

// A new layout is requested only when the direction changes, but the panel paint function and
// style class are set on every call.
void Bar::setLayout(int direction, const char* styleClass) {
    if (direction != direction_) {
        direction_ = direction;
        requestLayout();
    }
    setPaintFunction(
        [this](Widget& widget, PaintContext& context) { drawer_.drawPanel(widget, context); });
    setStyleClass(styleClass);
}

// Fits the breadth both before layout, through the breadth computer, and after it, through the
// post-layout function. It also switches automatic length off.
void Bar::setAutoBreadth() {
    breadthComputer_ = [](Bar& bar) {
        bar.fitBreadthToChildren();
    };
    setPostLayoutFunction([](Widget& widget) { widget.fitBreadthToChildren(); });
    automaticLength_ = false;
    requestLayout();
}

void Bar::setBreadthComputer(BreadthComputer computer) {
    breadthComputer_ = std::move(computer);
    requestLayout();
}

void Bar::setFlexibleIndex(int index) {
    if (index == flexibleIndex_)
        return;
    flexibleIndex_ = index;
    requestLayout();
}

// Requests no layout; a later layout or style pass uses the new value.
void Bar::setAutomaticLength(bool on) {
    automaticLength_ = on;
}

// With automatic length on, explicit widths of a horizontal bar are ignored; setHeight does the
// same for vertical bars.
void Bar::setWidth(int width) {
    if (automaticLength_ && horizontal())
        return;
    Widget::setWidth(width);
}

void Bar::setHeight(int height) {
    if (automaticLength_ && !horizontal())
        return;
    Widget::setHeight(height);
}

void Bar::layout() {
    // 1.
    if (breadthComputer_)
        breadthComputer_(*this);
    // 2.
    giveRemainingLength();
    // 3.
    arrangeChildren(direction_, spacing_);
}

// Example: horizontal bar 200 wide with margins 5 and 5, two other children 40 and 30 wide,
// spacing 4, no outer margins. used = (4+40) + (4+30) = 78, so the flexible child gets 200 - 10 -
// 78 = 112. An index out of range does nothing, and children not yet laid out count for nothing.
void Bar::giveRemainingLength() {
    if (flexibleIndex_ < 0 || flexibleIndex_ >= int(children().size()))
        return;
    Widget& flexible = *children()[flexibleIndex_];
    int used = 0;
    for (const auto& c : children()) {
        if (c.get() == &flexible || !c->isLaidOut())
            continue;
        const tMargins& o = c->outerMargins();
        // Spacing is counted once per other child, not once per gap.
        used += horizontal() ? spacing_ + o.left + o.right + c->width()
                             : spacing_ + o.top + o.bottom + c->height();
    }
    const tMargins& o = flexible.outerMargins();
    if (horizontal())
        flexible.setSize(width() - margins().left - margins().right - o.left - o.right - used,
                         flexible.height());
    else
        flexible.setSize(flexible.width(),
                         height() - margins().top - margins().bottom - o.top - o.bottom - used);
}

// Spacing is read first and keeps its previous value when the declaration cannot be read as an
// int; contradictions are checked after the base style is applied.
void Bar::applyStyle() {
    if (const tPropertyValue* v = readProperty(kSpacing))
        spacing_ = v->toInt(spacing_);
    Widget::applyStyle();
    checkContradictions();
}

void Bar::checkContradictions() {
    const StyleSet& styles = styleSet();
    // Where the first declaration that gives a property to this bar stands.
    auto givenAt = [&](const char* property) -> GP::String {
        // The front entry is the most specific declaration matching this bar apart from states,
        // and its selector supplies the source and line to report.
        PropertyList list = styles.buildList(*this, Name(property));
        if (list.empty())
            return {};
        const CompiledSelector& s = *list.entries().front()->selector;
        return GP::fromUtf8(s.source() + ":" + std::to_string(s.line()));
    };
    const char* breadthName = horizontal() ? "height" : "width";
    const char* lengthName = horizontal() ? "width" : "height";
    if (breadthComputer_) {
        const GP::String at = givenAt(breadthName);
        if (!at.empty())
            notifyLogListeners(GP::formatText(
                u"Layout contradiction - %1% of Bar %2% is given at line %3% of the stylesheet "
                u"but also computed automatically by styleBreadthXXX!!!",
                {GP::fromUtf8(breadthName), name(), at}));
    }
    if (automaticLength_) {
        // Any flexible index other than -1 counts, even one past the children.
        if (flexibleIndex_ != -1)
            notifyLogListeners(GP::formatText(u" Layout contradiction - Bar %1% has a flexible "
                                              u"element, but is also computed automatically by "
                                              u"styleLengthXXX!!!",
                                              {name()}));
        const GP::String at = givenAt(lengthName);
        if (!at.empty())
            notifyLogListeners(GP::formatText(
                u"Layout contradiction - %1% of Bar %2% is given at line %3% of the stylesheet "
                u"but also computed automatically by styleLengthXXX!!!",
                {GP::fromUtf8(lengthName), name(), at}));
    }
}

} // namespace VWL
