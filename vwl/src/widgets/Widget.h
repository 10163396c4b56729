#pragma once

#include "gp/src/common/String.h"
#include "uia/src/EventTarget.h"
#include "uia/src/Geometry.h"
#include "vwl/src/gfx/Region.h"
#include "vwl/src/style/StyleElement.h"
#include "vwl/src/style/StyleSet.h"
#include "vwl/src/widgets/PaintContext.h"
#include "vwl/src/widgets/WidgetEvents.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VWL {

class Pane;
class UpdatePass;
class PaintPass;
class PointerRouter;

struct tMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const tMargins& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const tMargins& o) const { return !(*this == o); }
};

// A light-weight element of a window's content. Widgets have no look of their
// own: sizes, margins, pictures, fonts and colours come from the stylesheet,
// looked up by type name, id, style class, attributes and state. Operations
// only record requests; the pane's update and paint passes act on them.
class Widget : public UIA::EventTarget,
               public IStyleElement,
               public std::enable_shared_from_this<Widget> {
public:
    enum eFlag : std::uint32_t {
        kVisible = 0x1,
        kAttached = 0x2,
        kEffectivelyVisible = 0x4,
        kRealised = 0x8,
        kEnabled = 0x10,
        kParentEnabled = 0x20,
        kSelected = 0x40,
        kContentSet = 0x80,
        kTakesKeys = 0x100,
        kTakesKeysAlways = 0x400,
        kFloating = 0x800,
        kLayoutRestartsPane = 0x1000,
        kPaintBeforeChildren = 0x2000,
        kPaintAfterChildren = 0x4000,
        kMoved = 0x8000,
        kRepaintWhole = 0x20000,
        kRepaintContent = 0x40000,
        kStyleDirty = 0x80000,
        kMovedNotified = 0x100000,
    };
    static constexpr std::uint32_t kInitialFlags = kVisible | kEffectivelyVisible | kRealised |
                                                   kEnabled | kParentEnabled | kLayoutRestartsPane |
                                                   kPaintBeforeChildren | kStyleDirty;
    static constexpr int kDefaultMinSize = 18;

    using PaintFunction = std::function<void(Widget&, PaintContext&)>;
    using PostLayoutFunction = std::function<void(Widget&)>;
    using DragHandler = std::function<bool(int eventCode, void* data)>;

    Widget();
    ~Widget() override;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    // Virtual operations, in the toolkit's slot order.
    bool handleEvent(int eventCode, void* data) override;
    virtual bool handleDragDropEvent(int eventCode, void* data);
    virtual Name getTypeName() const = 0;
    virtual bool isDormant() const { return false; }
    virtual void layout() {}
    virtual void paint(PaintContext& context) { (void)context; }
    virtual void onPointerEvent(int eventCode, const tPointerEvent& event);
    // Passed up the tree until a widget handles it.
    virtual void onNotify(Widget& source, int code);
    virtual bool onKeyEvent(int eventCode, const tWidgetKeyEvent& event);
    virtual void onTimer() {}
    virtual void applyStyle();
    virtual void onLayoutFinished() {}
    virtual void setWidth(int width);
    virtual void setHeight(int height);
    // Adds what must be repainted to `region`; false when nothing.
    virtual bool collectRepaintArea(Region& region);
    virtual void setText(const GP::String& text) { (void)text; }
    virtual void rewrap() {}

    // Tree and identity.
    void addChild(const std::shared_ptr<Widget>& child, const GP::String& id = {});
    void removeChild(Widget* child);
    const std::vector<std::shared_ptr<Widget>>& children() const { return children_; }
    // In paint order: by z-index, child order among equals.
    const std::vector<Widget*>& paintOrder();
    std::shared_ptr<Widget> parent() const { return parent_.lock(); }
    Widget* parentWidget() const { return parentRaw_; }
    Pane* pane() const { return pane_; }
    const GP::String& name() const { return name_; }
    void setName(const GP::String& id);
    // The first widget of this subtree (itself included) with this id.
    Widget* findById(const GP::String& id);

    // Style class and attributes.
    void setStyleClass(const char* styleClass);
    const std::string& styleClassText() const { return styleClass_.str(); }
    // 0 when the stored value is already equal, 1 when it changed.
    int setAttribute(const std::string& name, const GP::String& value);
    int setAttribute(const std::string& name, const char* ascii);
    int setAttribute(const std::string& name, bool value);
    const std::map<std::string, GP::String>& attributes() const { return attributes_; }
    bool forceState(const char* state, bool on);
    void releaseState(const char* state);
    // Marks this widget and its subtree for style re-reading.
    void markStyleDirty();

    // IStyleElement.
    Name typeName() const override { return getTypeName(); }
    Name styleClass() const override { return styleClass_; }
    Name elementId() const override { return id_; }
    const IStyleElement* styleParent() const override { return parentRaw_; }
    tAttributeValue attribute(Name name) const override;
    bool state(eWidgetState which) const override;

    // State.
    std::uint32_t flags() const { return flags_; }
    bool hasFlag(std::uint32_t flag) const { return (flags_ & flag) != 0; }
    void setVisible(bool visible);
    bool isVisible() const { return hasFlag(kVisible); }
    bool isEffectivelyVisible() const { return hasFlag(kEffectivelyVisible); }
    void setEnabled(bool enabled);
    bool isEnabled() const { return hasFlag(kEnabled) && hasFlag(kParentEnabled); }
    void setSelected(bool selected);
    void setFloating(bool floating);
    bool isFloating() const { return hasFlag(kFloating); }
    void setExcluded(bool excluded);
    bool isExcluded() const { return excluded_; }
    // Key events are offered only to enabled widgets that take them.
    void setTakesKeys(bool takesKeys);
    bool takesKeys() const { return hasFlag(kTakesKeys | kTakesKeysAlways); }
    // Laid out by the parent: visible, effectively visible, not floating, not excluded.
    bool isLaidOut() const;

    // Geometry; every setter does nothing when the value is unchanged.
    void setPosition(int x, int y);
    void setSize(int width, int height);
    void setMargins(int left, int top, int right, int bottom);
    void setOuterMargins(int left, int top, int right, int bottom);
    void setMinSize(int width, int height);
    void setMaxSize(int width, int height);
    void setZIndex(int z);
    void setInset(int x, int y);
    UIA::tPoint position() const { return position_; }
    UIA::tSize size() const { return size_; }
    int width() const { return size_.width; }
    int height() const { return size_.height; }
    UIA::tSize minSize() const { return minSize_; }
    int maxWidth() const { return maxWidth_; }
    int maxHeight() const { return maxHeight_; }
    const tMargins& margins() const { return margins_; }
    const tMargins& outerMargins() const { return outerMargins_; }
    UIA::tPoint inset() const { return inset_; }
    int zIndex() const { return zIndex_; }
    UIA::tPoint windowPosition() const { return windowPosition_; }
    UIA::tRect windowRect() const;
    // The window rectangle inset by the margins.
    UIA::tRect contentRect() const;
    UIA::tRect visibleRect() const { return visibleRect_; }

    // Layout helpers for containers; direction is a Bar::eDirection.
    void arrangeChildren(int direction, int spacing);
    void fitBreadthToChildren();

    // Requests, safe from any thread.
    void requestLayout();
    void requestRepaint();        // the whole rectangle
    void requestContentRepaint(); // the content rectangle
    void requestRepaint(const UIA::tRect& windowRect);
    bool needsLayout() const { return needsLayout_.load(std::memory_order_relaxed); }

    // Timers in ticks of 40 ms; 0 or less stops the timer.
    void startTimer(int ticks);
    int pendingTimerCount() const { return pendingTimer_; }

    // Painting and post-layout hooks.
    void setPaintFunction(PaintFunction f) { paintFunction_ = std::move(f); }
    const PaintFunction& paintFunction() const { return paintFunction_; }
    void setPostLayoutFunction(PostLayoutFunction f) { postLayoutFunction_ = std::move(f); }
    const PostLayoutFunction& postLayoutFunction() const { return postLayoutFunction_; }
    void setDragHandler(DragHandler handler) { dragHandler_ = std::move(handler); }

    // Widgets that paint rebuild their painter's property lists here, before
    // applyStyle reads margins and limits; the base widget paints nothing.
    virtual void rebuildPainter() {}
    // The text a tree description shows.
    virtual GP::String displayText() const { return {}; }

    // Style reads for the widget's own properties (current list of the style set).
    const tPropertyValue* readProperty(Name property) const;
    const StyleSet& styleSet() const;

protected:
    void setFlag(std::uint32_t flag, bool on);
    // The subtree moved: the style service hears of it (matches are kept by
    // widget key, so nothing is re-read until the widget restyles).
    void notifyStyleServiceTreeChanged();

private:
    friend class Pane;
    friend class UpdatePass;
    friend class PaintPass;
    friend class PointerRouter;

    void attachSubtree(Pane* pane);
    void applyLimits(int& width, int& height) const;
    void applyMargins(const char* base, tMargins& margins);

    GP::String name_;
    Name id_;
    Name styleClass_;
    std::weak_ptr<Widget> parent_;
    Widget* parentRaw_ = nullptr;
    std::vector<std::shared_ptr<Widget>> children_;
    std::vector<Widget*> paintOrder_;
    Pane* pane_ = nullptr;
    UIA::tPoint position_;
    UIA::tPoint inset_;
    UIA::tPoint windowPosition_;
    int zIndex_ = 0;
    UIA::tSize size_;
    UIA::tSize minSize_;
    int maxWidth_ = 0;
    int maxHeight_ = 0;
    tMargins margins_;
    tMargins outerMargins_;
    UIA::tRect visibleRect_;
    int pendingTimer_ = 0;
    std::uint32_t flags_ = kInitialFlags;
    bool excluded_ = false;
    std::atomic<int> requests_{0};
    std::atomic<bool> needsLayout_{true};
    Region invalidRegion_;
    std::map<std::string, GP::String> attributes_;
    ForcedStates forcedStates_;
    PaintFunction paintFunction_;
    PostLayoutFunction postLayoutFunction_;
    DragHandler dragHandler_;
};

} // namespace VWL
