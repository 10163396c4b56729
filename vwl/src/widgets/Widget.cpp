/*
 * Implements the widget tree, style reading, flags, geometry, repaint and layout requests, and
 * simple container layout. Setters only record requests (needsLayout_, request bits, kStyleDirty)
 * and ask the pane for an update; UpdatePass later reads them, calls applyStyle and layout, and
 * gathers repaint areas through collectRepaintArea. Children are owned through shared pointers,
 * while the parent is held as both a weak and a raw pointer that addChild, removeChild and the
 * destructor keep in step.
 */
#include "vwl/src/widgets/Widget.h"

#include "vwl/src/gfx/Picture.h"
#include "vwl/src/widgets/Bar.h"
#include "vwl/src/widgets/Pane.h"

#include <algorithm>

namespace VWL {

namespace {

// Bits accumulate in requests_ until collectRepaintArea takes them all at once.
enum eRequest { kRepaintWholeRequest = 1, kRepaintContentRequest = 2, kRepaintRegionRequest = 4 };

// Style set of widgets without a pane: one default-constructed set shared by all of them.
const StyleSet& builtInStyles() {
    static const StyleSet styles;
    return styles;
}

} // namespace

Widget::Widget() = default;

Widget::~Widget() {
    // Children may outlive this widget through other owners, so their parent pointers are cleared
    // first.
    for (const auto& child : children_) {
        child->parentRaw_ = nullptr;
        child->parent_.reset();
    }
    if (pane_)
        pane_->forgetWidget(*this);
}

// Events -------------------------------------------------------------------

bool Widget::handleEvent(int eventCode, void* data) {
    // Only drag-and-drop codes are handled here; everything else falls through to the base event
    // target.
    return handleDragDropEvent(eventCode, data);
}

bool Widget::handleDragDropEvent(int eventCode, void* data) {
    switch (eventCode) {
    // A query succeeds only while a drag handler is set; a drop is passed to it, and the drag end
    // removes it.
    case kDragQueryEvent:
        return dragHandler_ != nullptr;
    case kDropEvent:
        return dragHandler_ && dragHandler_(eventCode, data);
    case kDragEndEvent:
        dragHandler_ = nullptr;
        return true;
    default:
        return UIA::EventTarget::handleEvent(eventCode, data);
    }
}

void Widget::onPointerEvent(int, const tPointerEvent&) {}

void Widget::onNotify(Widget& source, int code) {
    // Notifications bubble up to the root, where the base handler drops them.
    if (parentRaw_)
        parentRaw_->onNotify(source, code);
}

bool Widget::onKeyEvent(int, const tWidgetKeyEvent&) {
    // Unhandled by default, which keyEvent passes back to the window.
    return false;
}

// Tree ---------------------------------------------------------------------

void Widget::addChild(const std::shared_ptr<Widget>& child, const GP::String& id) {
    // A null child is ignored.
    if (!child)
        return;
    // A widget cannot become its own descendant: the tree would own itself.
    for (const Widget* w = this; w; w = w->parentRaw_)
        if (w == child.get())
            return;
    child->setName(id);
    // A child that already has a parent is moved: it is removed there first, while the caller's
    // shared_ptr keeps it alive.
    if (child->parentRaw_)
        child->parentRaw_->removeChild(child.get());
    child->parent_ = weak_from_this();
    child->parentRaw_ = this;
    // The whole subtree joins this widget's pane, or none, and must recompute its style and layout
    // there.
    child->attachSubtree(pane_);
    child->markStyleDirty();
    child->needsLayout_ = true;
    notifyStyleServiceTreeChanged();
    requestLayout();
    children_.push_back(child);
    // Clearing the paint order makes paintOrder() rebuild it.
    paintOrder_.clear();
}

void Widget::removeChild(Widget* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const auto& c) { return c.get() == child; });
    if (it == children_.end())
        return;
    // Holds the child alive until this method ends, after erase drops the tree's reference.
    std::shared_ptr<Widget> keep = *it;
    // The area it last covered is invalidated so the pane repaints it.
    if (keep->hasFlag(kAttached) && pane_)
        pane_->invalidRegion().add(keep->visibleRect_);
    // Every widget of the subtree leaves its pane and is forgotten by it.
    keep->attachSubtree(nullptr);
    keep->parentRaw_ = nullptr;
    keep->parent_.reset();
    children_.erase(it);
    paintOrder_.clear();
    requestLayout();
}

void Widget::attachSubtree(Pane* pane) {
    // Only a real change of pane, to another or to none, makes the old pane forget the widget and
    // clears kAttached; UpdatePass attaches it again later.
    if (pane_ && pane_ != pane) {
        pane_->forgetWidget(*this);
        setFlag(kAttached, false);
    }
    pane_ = pane;
    for (const auto& child : children_)
        child->attachSubtree(pane);
}

const std::vector<Widget*>& Widget::paintOrder() {
    // Rebuilt only when the count differs, which is why every tree or z-index change clears it.
    // Stable sorting keeps insertion order among equal z: z values 0, 2, 0 for A, B, C give A, C,
    // B.
    if (paintOrder_.size() != children_.size()) {
        paintOrder_.clear();
        for (const auto& child : children_)
            paintOrder_.push_back(child.get());
        std::stable_sort(paintOrder_.begin(), paintOrder_.end(),
                         [](Widget* a, Widget* b) { return a->zIndex_ < b->zIndex_; });
    }
    return paintOrder_;
}

void Widget::setName(const GP::String& id) {
    // The display name and its interned id are kept together.
    name_ = id;
    id_ = Name(GP::toUtf8(id));
}

Widget* Widget::findById(const GP::String& id) {
    // Preorder search: this widget first, then each child's subtree in order; hidden widgets are
    // searched too.
    if (name_ == id)
        return this;
    for (const auto& child : children_)
        if (Widget* found = child->findById(id))
            return found;
    return nullptr;
}

// Style --------------------------------------------------------------------

void Widget::setStyleClass(const char* styleClass) {
    // A null class keeps the current one. The minimum size returns to the default before the style
    // is read again, so limits from the old class do not remain.
    if (styleClass)
        styleClass_ = Name(styleClass);
    minSize_ = {kDefaultMinSize, kDefaultMinSize};
    setSize(size_.width, size_.height);
    markStyleDirty();
    requestLayout();
    notifyStyleServiceTreeChanged();
}

int Widget::setAttribute(const std::string& name, const GP::String& value) {
    auto it = attributes_.find(name);
    // Returns 0 when the value is already set and 1 otherwise; a change re-reads the style since
    // selectors can test attributes.
    if (it != attributes_.end() && it->second == value)
        return 0;
    attributes_[name] = value;
    markStyleDirty();
    requestLayout();
    return 1;
}

int Widget::setAttribute(const std::string& name, const char* ascii) {
    // A null string is stored as an empty value.
    return setAttribute(name, GP::fromUtf8(ascii ? ascii : ""));
}

int Widget::setAttribute(const std::string& name, bool value) {
    return setAttribute(name, value ? "true" : "false");
}

bool Widget::forceState(const char* state, bool on) {
    // Unknown state names return false; a state already forced to the same value returns true
    // without a repaint.
    const int index = widgetStateIndex(state);
    if (index < 0)
        return false;
    if (forcedStates_.forced(eWidgetState(index)) == on)
        return true;
    forcedStates_.force(state, on);
    requestRepaint();
    return true;
}

void Widget::releaseState(const char* state) {
    forcedStates_.release(state);
    requestRepaint();
}

void Widget::markStyleDirty() {
    setFlag(kStyleDirty, true);
    for (const auto& child : children_)
        child->markStyleDirty();
    if (pane_)
        pane_->requestUpdate();
}

void Widget::notifyStyleServiceTreeChanged() {
    // Matches are cached by widget key, which a tree change does not alter;
    // ancestor conditions are tested when a widget re-reads its style.
}

// A missing attribute yields the does-not-exist marker, distinct from an empty value.
tAttributeValue Widget::attribute(Name name) const {
    auto it = attributes_.find(name.str());
    if (it == attributes_.end())
        return AttibuteSelector::tDoesntExist{};
    return it->second;
}

bool Widget::state(eWidgetState which) const {
    // The live predicate is computed first and then passed through the forced states, which may
    // override it.
    bool predicate = false;
    switch (which) {
    case StateEnabled:
        predicate = isEnabled();
        break;
    case StateSelected:
        predicate = hasFlag(kSelected);
        break;
    case StateDown:
        // Down also needs the pane to report the button held.
        predicate = pane_ && pane_->pressedWidget() == this && pane_->buttonHeld();
        break;
    case StateOver:
        predicate = pane_ && pane_->hoverWidget() == this;
        break;
    case StateFocus:
        predicate = pane_ && pane_->focusWidget() == this;
        break;
    case StateInput:
        predicate = pane_ && pane_->inputWidget() == this;
        break;
    case StateDormant:
        predicate = isDormant();
        break;
    }
    return forcedStates_.resolve(which, predicate);
}

const StyleSet& Widget::styleSet() const {
    return pane_ ? pane_->styleSet() : builtInStyles();
}

const tPropertyValue* Widget::readProperty(Name property) const {
    // The candidate lives in the style set's cache, not in the list.
    return styleSet().buildList(*this, property).find(*this);
}

void Widget::applyMargins(const char* base, tMargins& margins) {
    // Interned once: style re-reads happen on every busy-wheel frame.
    struct tNames {
        Name plain, left, right, top, bottom;
        explicit tNames(const std::string& b)
            : plain(b), left(b + "-left"), right(b + "-right"), top(b + "-top"),
              bottom(b + "-bottom") {}
    };
    static const tNames margin("margin"), outer("outer-margin");
    // Any base other than "margin" reads the outer-margin names.
    const tNames& n = std::string_view(base) == "margin" ? margin : outer;
    // The plain name sets all four sides, then each suffixed name overrides one side: margin 4
    // with margin-left 10 gives left 10 and 4 elsewhere. toInt falls back to the current value.
    if (const tPropertyValue* v = readProperty(n.plain))
        margins.left = margins.top = margins.right = margins.bottom = v->toInt(margins.left);
    const Name* names[] = {&n.left, &n.right, &n.top, &n.bottom};
    int* targets[] = {&margins.left, &margins.right, &margins.top, &margins.bottom};
    for (int i = 0; i < 4; ++i)
        if (const tPropertyValue* v = readProperty(*names[i]))
            *targets[i] = v->toInt(*targets[i]);
}

// Order matters: the painter lists come first, margins precede the picture step that adds them,
// and setSize runs only once every limit is known.
void Widget::applyStyle() {
    // 1. The painter's property lists.
    rebuildPainter();
    // 2. Margins; the suffixed names override one side each.
    const tMargins oldMargins = margins_;
    applyMargins("margin", margins_);
    applyMargins("outer-margin", outerMargins_);
    // 3. Limits.
    static const Name kMinWidth("min-width"), kMaxWidth("max-width"), kMinHeight("min-height"),
        kMaxHeight("max-height"), kWidth("width"), kHeight("height"),
        kDrawForeground("draw_foreground"), kPicture("picture"),
        kPictureIncludesMargin("picture-includes-margin"), kX("x"), kY("y"), kZIndex("z-index");
    auto readInt = [&](Name name, int current) {
        const tPropertyValue* v = readProperty(name);
        return v ? v->toInt(current) : current;
    };
    // Each limit keeps its value when the style does not set it.
    minSize_.width = readInt(kMinWidth, minSize_.width);
    maxWidth_ = readInt(kMaxWidth, maxWidth_);
    minSize_.height = readInt(kMinHeight, minSize_.height);
    maxHeight_ = readInt(kMaxHeight, maxHeight_);
    // 4. A fixed size overrides the limits.
    if (const tPropertyValue* v = readProperty(kWidth))
        minSize_.width = maxWidth_ = v->toInt(minSize_.width);
    // As with width above, a fixed height of 30 sets both min and max height to 30, which the
    // setSize below enforces.
    if (const tPropertyValue* v = readProperty(kHeight))
        minSize_.height = maxHeight_ = v->toInt(minSize_.height);
    // 5. Painting before or after the children.
    if (const tPropertyValue* v = readProperty(kDrawForeground)) {
        // draw_foreground picks exactly one of painting before or after the children; without it
        // both flags stay as they were.
        const bool foreground = v->toBool(hasFlag(kPaintAfterChildren));
        setFlag(kPaintAfterChildren, foreground);
        setFlag(kPaintBeforeChildren, !foreground);
    }
    // 6. A picture that is not resizable fixes the size.
    if (const tPropertyValue* v = readProperty(kPicture)) {
        if (auto picture = v->toPicture()) {
            bool includesMargin = false;
            if (const tPropertyValue* m = readProperty(kPictureIncludesMargin))
                includesMargin = m->toBool(false);
            const tPictureProperties& p = picture->properties();
            // Example: a frame 24 high with top and bottom margins of 3 fixes the height at 30, or
            // at 24 when picture-includes-margin is true.
            if (!p.resizableVertically)
                minSize_.height = maxHeight_ =
                    picture->frameHeight() + (includesMargin ? 0 : margins_.top + margins_.bottom);
            if (!p.resizableHorizontally)
                minSize_.width = maxWidth_ =
                    picture->width() + (includesMargin ? 0 : margins_.left + margins_.right);
        }
    }
    // 7. The new limits apply to the current size.
    setSize(size_.width, size_.height);
    // 8. A position in the style makes the widget floating.
    const tPropertyValue* x = readProperty(kX);
    const tPropertyValue* y = readProperty(kY);
    // A missing coordinate counts as 0; applyStyle only turns floating on, never off.
    if (x || y) {
        setPosition(x ? x->toInt(0) : 0, y ? y->toInt(0) : 0);
        setFloating(true);
    }
    // 9.
    if (const tPropertyValue* z = readProperty(kZIndex))
        setZIndex(z->toInt(zIndex_));
    // 10.
    if (margins_ != oldMargins)
        for (const auto& child : children_)
            child->needsLayout_ = true;
    requestLayout();
    setFlag(kStyleDirty, false);
}

// State --------------------------------------------------------------------

void Widget::setFlag(std::uint32_t flag, bool on) {
    flags_ = on ? (flags_ | flag) : (flags_ & ~flag);
}

void Widget::setVisible(bool visible) {
    if (isVisible() == visible)
        return;
    setFlag(kVisible, visible);
    // The parent is asked for layout because its arrangement changes; a root asks for its own.
    needsLayout_ = true;
    if (parentRaw_)
        parentRaw_->requestLayout();
    else
        requestLayout();
}

void Widget::setEnabled(bool enabled) {
    if (hasFlag(kEnabled) == enabled)
        return;
    setFlag(kEnabled, enabled);
    requestRepaint();
    // The update pass then hands the new state down to the subtree through kParentEnabled.
    if (pane_)
        pane_->requestUpdate();
}

void Widget::setSelected(bool selected) {
    if (hasFlag(kSelected) == selected)
        return;
    setFlag(kSelected, selected);
    requestRepaint();
}

void Widget::setFloating(bool floating) {
    if (isFloating() == floating)
        return;
    setFlag(kFloating, floating);
    if (parentRaw_)
        parentRaw_->requestLayout();
    requestLayout();
}

void Widget::setExcluded(bool excluded) {
    if (excluded_ == excluded)
        return;
    excluded_ = excluded;
    if (parentRaw_)
        parentRaw_->requestLayout();
    requestLayout();
}

void Widget::setTakesKeys(bool takesKeys) {
    setFlag(kTakesKeys, takesKeys);
}

bool Widget::isLaidOut() const {
    // Only such widgets take part in arrangeChildren and fitBreadthToChildren.
    return isVisible() && isEffectivelyVisible() && !isFloating() && !excluded_;
}

// Geometry -----------------------------------------------------------------

void Widget::setPosition(int x, int y) {
    if (position_.x == x && position_.y == y)
        return;
    position_ = {x, y};
    requestLayout();
}

void Widget::applyLimits(int& width, int& height) const {
    // The maximum is applied after the minimum, so it wins when they disagree.
    width = std::max(width, minSize_.width);
    // A maximum of 0 or less means no cap. With min 50, max 40 and a request of 30, the width
    // rises to 50 and then falls to 40.
    if (maxWidth_ > 0 && maxWidth_ < width)
        width = maxWidth_;
    height = std::max(height, minSize_.height);
    if (maxHeight_ > 0 && maxHeight_ < height)
        height = maxHeight_;
}

void Widget::setSize(int width, int height) {
    applyLimits(width, height);
    if (width == size_.width && height == size_.height)
        return;
    const UIA::tRect old = windowRect();
    size_ = {width, height};
    // In-flow widgets are repositioned by the parent's layout; floating or excluded ones repaint
    // their old and new rectangles directly.
    if (!isFloating() && !excluded_) {
        if (parentRaw_)
            parentRaw_->requestLayout();
    } else {
        requestRepaint(old);
        requestRepaint(windowRect());
    }
    requestLayout();
}

void Widget::setWidth(int width) {
    setSize(width, size_.height);
}

void Widget::setHeight(int height) {
    setSize(size_.width, height);
}

void Widget::setMargins(int left, int top, int right, int bottom) {
    const tMargins m{left, top, right, bottom};
    if (m == margins_)
        return;
    margins_ = m;
    // Child window positions include these margins, so every child is laid out again.
    for (const auto& child : children_)
        child->needsLayout_ = true;
    requestLayout();
}

void Widget::setOuterMargins(int left, int top, int right, int bottom) {
    const tMargins m{left, top, right, bottom};
    if (m == outerMargins_)
        return;
    outerMargins_ = m;
    // Outer margins only matter to the parent's arrangement.
    if (parentRaw_)
        parentRaw_->requestLayout();
}

void Widget::setMinSize(int width, int height) {
    if (minSize_ == UIA::tSize{width, height})
        return;
    minSize_ = {width, height};
    // setSize applies the new limits to the current size.
    setSize(size_.width, size_.height);
}

void Widget::setMaxSize(int width, int height) {
    if (maxWidth_ == width && maxHeight_ == height)
        return;
    maxWidth_ = width;
    maxHeight_ = height;
    setSize(size_.width, size_.height);
}

void Widget::setZIndex(int z) {
    if (zIndex_ == z)
        return;
    zIndex_ = z;
    // Clearing the parent's cache makes its size differ from the child count, so paintOrder()
    // sorts again.
    if (parentRaw_)
        parentRaw_->paintOrder_.clear();
    requestRepaint();
}

void Widget::setInset(int x, int y) {
    if (inset_ == UIA::tPoint{x, y})
        return;
    inset_ = {x, y};
    for (const auto& child : children_)
        child->needsLayout_ = true;
    requestLayout();
}

UIA::tRect Widget::windowRect() const {
    // Right and bottom are left plus width and top plus height.
    return {windowPosition_.x, windowPosition_.y, windowPosition_.x + size_.width,
            windowPosition_.y + size_.height};
}

UIA::tRect Widget::contentRect() const {
    const UIA::tRect r = windowRect();
    // The inset is not subtracted here; it only shifts child positions.
    return {r.left + margins_.left, r.top + margins_.top, r.right - margins_.right,
            r.bottom - margins_.bottom};
}

// Requests -----------------------------------------------------------------

void Widget::requestLayout() {
    needsLayout_.store(true, std::memory_order_relaxed);
    if (pane_)
        pane_->requestUpdate();
}

void Widget::requestRepaint() {
    requests_.fetch_or(kRepaintWholeRequest);
    if (pane_)
        pane_->requestUpdate();
}

void Widget::requestContentRepaint() {
    requests_.fetch_or(kRepaintContentRequest);
    if (pane_)
        pane_->requestUpdate();
}

void Widget::requestRepaint(const UIA::tRect& rect) {
    invalidRegion_.add(rect);
    requests_.fetch_or(kRepaintRegionRequest);
    if (pane_)
        pane_->requestUpdate();
}

bool Widget::collectRepaintArea(Region& region) {
    // exchange takes and clears every pending bit at once. A whole repaint outranks a content
    // repaint, both clipped to the visible rectangle; an explicit region is added as it is.
    const int requests = requests_.exchange(0);
    if (!requests)
        return false;
    if (requests & kRepaintWholeRequest)
        region.add(UIA::intersect(windowRect(), visibleRect_));
    else if (requests & kRepaintContentRequest)
        region.add(UIA::intersect(contentRect(), visibleRect_));
    if (requests & kRepaintRegionRequest) {
        region.add(invalidRegion_);
        invalidRegion_.clear();
    }
    return true;
}

// Timers -------------------------------------------------------------------

void Widget::startTimer(int ticks) {
    // Attached widgets start at once; otherwise the ticks wait, negative as 0, until UpdatePass
    // hands them to the pane, and a later call replaces an earlier pending one.
    if (pane_ && hasFlag(kAttached)) {
        pane_->startTimer(*this, ticks);
        return;
    }
    pendingTimer_ = std::max(ticks, 0);
    if (pane_)
        pane_->requestUpdate();
}

// Containers ---------------------------------------------------------------

void Widget::arrangeChildren(int direction, int spacing) {
    // Positions are relative to the content origin (margins and inset inside).
    const int contentHeight = size_.height - margins_.bottom - margins_.top - inset_.y;
    const int contentWidth = size_.width - margins_.right - inset_.x - margins_.left;
    // LeftToRight example: spacing 5, no outer margins and widths 40 and 60 give x 0 and 45, each
    // child stretched to the content height.
    int cursor = 0;
    switch (direction) {
    case Bar::LeftToRight:
        for (const auto& c : children_) {
            if (!c->isLaidOut())
                continue;
            const tMargins& o = c->outerMargins_;
            c->setPosition(cursor + o.left, o.top);
            c->setHeight(contentHeight - o.bottom - o.top);
            cursor += c->width() + o.right + spacing + o.left;
        }
        break;
    case Bar::TopToBottom:
        for (const auto& c : children_) {
            if (!c->isLaidOut())
                continue;
            const tMargins& o = c->outerMargins_;
            c->setPosition(o.left, cursor + o.top);
            c->setWidth(contentWidth - o.right - o.left);
            cursor += c->height() + o.bottom + o.top + spacing;
        }
        break;
    case Bar::RightToLeft: // from the far edge minus the right margin
        // The cursor moves back before each placement: width 200, right margin 10 and a child 40
        // wide place it at 150.
        cursor = size_.width - margins_.right;
        for (const auto& c : children_) {
            if (!c->isLaidOut())
                continue;
            const tMargins& o = c->outerMargins_;
            c->setHeight(contentHeight - o.bottom - o.top);
            cursor -= c->width() + o.right + o.left;
            c->setPosition(cursor + o.left, o.top);
            cursor -= spacing;
        }
        break;
    case Bar::BottomToTop: // from the far edge minus the bottom margin
        cursor = size_.height - margins_.bottom;
        for (const auto& c : children_) {
            if (!c->isLaidOut())
                continue;
            const tMargins& o = c->outerMargins_;
            c->setWidth(contentWidth - o.right - o.left);
            cursor -= c->height() + o.bottom + o.top;
            c->setPosition(o.left, cursor + o.top);
            cursor -= spacing;
        }
        break;
    // Other direction values leave the children as they are.
    default:
        break;
    }
}

void Widget::fitBreadthToChildren() {
    // An unknown orientation counts as vertical.
    const bool horizontal = isHorizontal().value_or(false);
    int largest = 0;
    for (const auto& c : children_) {
        if (!c->isLaidOut())
            continue;
        const tMargins& o = c->outerMargins_;
        const int breadth =
            horizontal ? c->height() + o.top + o.bottom : c->width() + o.left + o.right;
        largest = std::max(largest, breadth);
    }
    // The cross size becomes the broadest laid-out child with its outer margins plus own margins:
    // heights 20 and 30 with outer margins 2 and 2 and own margins totalling 4 give 38.
    if (horizontal)
        setSize(size_.width, margins_.top + margins_.bottom + largest);
    else
        setSize(margins_.left + margins_.right + largest, size_.height);
}

} // namespace VWL
