#pragma once

#include "gp/src/common/String.h"
#include "uia/src/Events.h"
#include "vwl/src/gfx/Region.h"
#include "vwl/src/widgets/PointerRouter.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VWL {

class Canvas;
class StyleSet;
class Widget;

// The root of one window's widget tree: it owns the root widget, runs the
// update and paint passes, the widget timers, and turns the window's pointer
// and key events into widget events.
class Pane {
public:
    // The tick constants: a button's first repeat delay and its repeat interval
    // come first.
    enum eTickConstant {
        kFirstRepeatDelay,
        kRepeatInterval,
        kTickConstant2,
        kTickConstant3,
        kTickConstant4,
        kTickConstantCount
    };

    Pane();
    virtual ~Pane();
    Pane(const Pane&) = delete;
    Pane& operator=(const Pane&) = delete;

    void setRootWidget(std::shared_ptr<Widget> root);
    const std::shared_ptr<Widget>& rootWidget() const { return root_; }
    // The widget whose "palette%d-color%d" properties give palette colours.
    Widget* paletteSource() const { return root_.get(); }
    Widget* findById(const GP::String& id) const;

    // The styles the widgets read; the built-in defaults until one is set.
    void setStyleSet(std::shared_ptr<const StyleSet> styles);
    const StyleSet& styleSet() const;

    // Requests from widgets; safe from any thread.
    void requestUpdate();
    bool updateRequested() const { return updateRequest_.load() != 0; }

    // The update pass; true when anything was laid out, re-styled or marked
    // for repaint. Runs again while widgets ask for layout during the pass.
    bool runUpdatePass();
    // The area that the next paint must cover, in window coordinates.
    Region& invalidRegion() { return invalid_; }
    void invalidateAll();
    // Paints the invalid region (or `region` when given) and empties it; returns what was painted.
    Region paint(Canvas& canvas);
    Region paint(Canvas& canvas, const Region& region);
    // The size of the client area the root widget fills.
    void setClientSize(UIA::tSize size);
    UIA::tSize clientSize() const { return clientSize_; }

    // Widget timers in ticks.
    void startTimer(Widget& widget, int ticks);
    void stopTimers(Widget& widget);
    int timerCount(const Widget& widget) const;
    bool hasTimers() const { return !timers_.empty(); }
    // One window tick: counts every visible widget's timer down.
    void tick();
    int tickConstant(int which) const { return tickConstants_[which]; }
    void setTickConstant(int which, int ticks) { tickConstants_[which] = ticks; }

    // Pointer and keyboard: the platform's events, and the widgets they made
    // hovered, pressed, focused or captured.
    bool handlePointerEvent(int eventCode, const UIA::tMouseEvent& event);
    bool handleKeyEvent(int eventCode, const UIA::tKeyEvent& event);
    // The window lost the keyboard focus or the pointer grab.
    void cancelCapture();
    Widget* hoverWidget() const { return router_.hover(); }
    Widget* pressedWidget() const { return router_.pressed(); }
    Widget* focusWidget() const { return router_.focus(); }
    Widget* inputWidget() const { return router_.input(); }
    bool buttonHeld() const { return router_.buttonHeld(); }
    void setFocusWidget(Widget* widget) { router_.setFocus(widget); }
    // The topmost widget under a point of the client area.
    Widget* widgetAt(UIA::tPoint point) const;

    // One line per visible widget: type, id, class, attributes, states,
    // window rectangle and text, indented by depth.
    std::string describeTree() const;

    // A widget leaves the pane: nothing of the pane refers to it afterwards.
    void forgetWidget(Widget& widget);

protected:
    // Called when a request arrives while none is pending; windows schedule
    // their update and paint from here. May run on any thread.
    virtual void onUpdateRequested() {}
    // A widget timer was started: the window's ticks are needed again.
    virtual void onTimerStarted() {}

private:
    friend class UpdatePass;
    std::shared_ptr<Widget> root_;
    std::shared_ptr<const StyleSet> styles_;
    std::atomic<int> updateRequest_{0};
    Region invalid_;
    UIA::tSize clientSize_;
    std::map<Widget*, int> timers_;
    std::vector<Widget*> due_;
    int timerNesting_ = 0;
    int tickConstants_[kTickConstantCount] = {5, 1, 5, 10, 5};
    PointerRouter router_;
};

} // namespace VWL
