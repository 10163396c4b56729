#pragma once

#include "vwl/src/widgets/TextPanel.h"

#include <boost/signals2/signal.hpp>

namespace VWL {

class Button;

// What a button's slots receive.
struct tSignalData {
    Button* button = nullptr;
    int eventCode = 0; // the widget event that raised the signal; 0 for a timer or a key
};

// A push button. Pointer and key events become signals:
//
// | event                 | effect                                                     |
// |-----------------------|------------------------------------------------------------|
// | press                 | end a pending hover; timer = first repeat delay; pressed   |
// | release               | stop the timer; clicked                                    |
// | double click          | as press, then double-clicked (switch on) or clicked       |
// | move while pressed    | dragged with the position                                  |
// | pointer enters        | entered; arm the hover timer when a hover delay is set     |
// | pointer leaves        | left; cancel a pending hover                               |
// | capture lost          | end a pending hover; stop the timer; cancelled             |
// | timer                 | pending hover: hover-held; held: repeated, timer = 1 tick  |
// | key 5                 | clicked (key mode 1) or double-clicked (key mode 2)        |
class Button : public TextPanel<Button> {
public:
    static constexpr const char* kTypeName = "Button";
    using Signal = boost::signals2::signal<void(tSignalData*)>;
    using DragSignal = boost::signals2::signal<void(tSignalData*, UIA::tPoint)>;

    Button();

    Signal pressed;
    Signal clicked;
    Signal doubleClicked;
    Signal entered;
    DragSignal dragged;
    Signal repeated;
    Signal hoverHeld;
    Signal left;
    Signal cancelled;

    void setKeyMode(int mode) { keyMode_ = mode; }
    int keyMode() const { return keyMode_; }
    void setHoverDelay(int ticks) { hoverDelay_ = ticks; }
    int hoverDelay() const { return hoverDelay_; }
    void setDoubleClickSwitch(bool on) { doubleClickSwitch_ = on; }
    bool doubleClickSwitch() const { return doubleClickSwitch_; }
    bool hoverPending() const { return hoverPending_; }

    void onPointerEvent(int eventCode, const tPointerEvent& event) override;
    bool takesPointer() const override { return true; }
    bool onKeyEvent(int eventCode, const tWidgetKeyEvent& event) override;
    void onTimer() override;

private:
    void emit(Signal& signal, int eventCode);
    void endPendingHover();
    int firstRepeatDelay() const;
    int repeatInterval() const;

    int keyMode_ = 1;
    int hoverDelay_ = 0;
    bool doubleClickSwitch_ = false;
    bool hoverPending_ = false;
    bool held_ = false;
};

} // namespace VWL
