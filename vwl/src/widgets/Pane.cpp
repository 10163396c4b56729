/*
 * Owns a window's root widget and drives it: update requests coalesce in an atomic flag and are
 * served by repeated update passes, paint consumes the invalid region, widget timers count down on
 * each tick, and pointer and key input goes to the pointer router. While tick is delivering timer
 * callbacks, timer entries are only zeroed, and tick erases the zeroed ones once the outermost
 * delivery ends.
 */
#include "vwl/src/widgets/Pane.h"

#include "gp/src/common/Log.h"
#include "vwl/src/accessibility/AccessibilityObserver.h"
#include "vwl/src/style/StyleSet.h"
#include "vwl/src/widgets/PaintPass.h"
#include "vwl/src/widgets/TreeDescription.h"
#include "vwl/src/widgets/UpdatePass.h"
#include "vwl/src/widgets/Widget.h"

#include <vector>

namespace VWL {

namespace {
// Layout requests made during a pass are carried out by running it again;
// a tree that never settles is cut off here instead of hanging the window.
constexpr int kMaxUpdateRounds = 8;
const char kTreeChannel[] = "VWL.Tree";
} // namespace

Pane::Pane() : router_(*this) {}

Pane::~Pane() {
    if (root_)
        root_->attachSubtree(nullptr);
}

void Pane::setRootWidget(std::shared_ptr<Widget> root) {
    if (root_) {
        // The old root's area joins the invalid region so the next paint covers what it showed.
        invalid_.add(root_->visibleRect());
        root_->attachSubtree(nullptr);
    }
    root_ = std::move(root);
    if (!root_)
        return;
    root_->attachSubtree(this);
    // The new root fills the client area from the origin and is marked for restyle and layout, so
    // the next update pass builds it.
    root_->setPosition(0, 0);
    root_->setSize(clientSize_.width, clientSize_.height);
    root_->markStyleDirty();
    root_->requestLayout();
}

Widget* Pane::findById(const GP::String& id) const {
    return root_ ? root_->findById(id) : nullptr;
}

void Pane::setStyleSet(std::shared_ptr<const StyleSet> styles) {
    styles_ = std::move(styles);
    if (root_)
        root_->markStyleDirty();
}

const StyleSet& Pane::styleSet() const {
    static const StyleSet builtIn;
    // Without a set style set, one static default StyleSet is shared by every pane.
    return styles_ ? *styles_ : builtIn;
}

void Pane::requestUpdate() {
    // exchange returns the old flag, so only the request that moves it from 0 to 1 calls
    // onUpdateRequested; later ones coalesce until runUpdatePass clears it.
    if (updateRequest_.exchange(1) == 0)
        onUpdateRequested();
}

bool Pane::runUpdatePass() {
    bool changed = false;
    // Each round clears the flag before it runs; a request made during the pass sets the flag
    // again and causes another round, up to kMaxUpdateRounds. The pass runs before the || so it is
    // never short-circuited.
    for (int round = 0; round < kMaxUpdateRounds && updateRequest_.exchange(0) != 0; ++round) {
        if (!root_)
            break;
        UpdatePass pass(*this, invalid_);
        changed = pass.run(*root_) || changed;
    }
    if (AccessibilityObserver* observer = accessibilityObserver())
        observer->paneUpdated(*this);
    // The tree text is built only when something changed and the channel is logged.
    if (changed && GP::logFilter().passes(kTreeChannel))
        GP::log(kTreeChannel, GP::fromUtf8("\n" + describeTree()));
    return changed;
}

void Pane::invalidateAll() {
    invalid_.add({0, 0, clientSize_.width, clientSize_.height});
    requestUpdate();
}

Region Pane::paint(Canvas& canvas) {
    Region region;
    // The swap hands the pending region to this paint and leaves invalid_ empty, so invalidations
    // made while painting go to the next paint.
    std::swap(region, invalid_);
    return paint(canvas, region);
}

Region Pane::paint(Canvas& canvas, const Region& region) {
    if (root_) {
        PaintPass pass(canvas, region);
        pass.run(*root_);
    }
    return region;
}

void Pane::setClientSize(UIA::tSize size) {
    if (size == clientSize_)
        return;
    clientSize_ = size;
    if (root_)
        root_->setSize(size.width, size.height);
    // A resized back buffer has lost its pixels.
    invalidateAll();
}

// Timers -------------------------------------------------------------------

void Pane::startTimer(Widget& widget, int ticks) {
    if (ticks > 0) {
        // A positive count restarts the timer, replacing any count still running.
        timers_[&widget] = ticks;
        onTimerStarted();
    } else if (timerNesting_ > 0) {
        auto it = timers_.find(&widget);
        if (it != timers_.end())
            it->second = 0;
    } else
        timers_.erase(&widget);
}

void Pane::stopTimers(Widget& widget) {
    startTimer(widget, 0);
}

int Pane::timerCount(const Widget& widget) const {
    auto it = timers_.find(const_cast<Widget*>(&widget));
    return it == timers_.end() ? 0 : it->second;
}

void Pane::tick() {
    // The widgets due now are taken first: a timer started by a call runs on a later tick.
    std::vector<Widget*>& due = due_;
    due.clear();
    for (auto& [widget, count] : timers_) {
        // Hidden widgets keep their count unchanged, so their timers pause. A timer started with 3
        // fires on the third tick that finds the widget visible.
        if (count == 0 || !widget->isVisible() || !widget->isEffectivelyVisible())
            continue;
        if (--count == 0)
            due.push_back(widget);
    }
    // Nesting above zero tells startTimer and forgetWidget to zero entries instead of erasing
    // them.
    ++timerNesting_;
    for (Widget* widget : due) {
        // Destroyed or removed by an earlier call of this tick.
        if (!widget)
            continue;
        // When the widget is owned by a shared_ptr, this keeps it alive until its onTimer returns,
        // even if that call removes it.
        std::shared_ptr<Widget> keep = widget->weak_from_this().lock();
        widget->onTimer();
    }
    --timerNesting_;
    due.clear();
    if (timerNesting_ == 0)
        for (auto it = timers_.begin(); it != timers_.end();)
            it = it->second == 0 ? timers_.erase(it) : std::next(it);
}

// Input --------------------------------------------------------------------

bool Pane::handlePointerEvent(int eventCode, const UIA::tMouseEvent& event) {
    return router_.pointerEvent(eventCode, event);
}

bool Pane::handleKeyEvent(int eventCode, const UIA::tKeyEvent& event) {
    return router_.keyEvent(eventCode, event);
}

void Pane::cancelCapture() {
    router_.cancelCapture();
}

Widget* Pane::widgetAt(UIA::tPoint point) const {
    return router_.hitTest(point);
}

void Pane::forgetWidget(Widget& widget) {
    router_.forget(widget);
    // due_ is a member so a widget forgotten during a tick is nulled there and skipped by the
    // running loop.
    for (Widget*& due : due_)
        if (due == &widget)
            due = nullptr;
    auto it = timers_.find(&widget);
    if (it != timers_.end()) {
        if (timerNesting_ > 0)
            it->second = 0;
        else
            timers_.erase(it);
    }
}

std::string Pane::describeTree() const {
    return root_ ? TreeDescription::describe(*root_) : std::string();
}

} // namespace VWL
