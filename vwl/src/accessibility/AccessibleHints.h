#pragma once

#include <memory>

namespace VWL {

class Widget;

// What a screen reader is told a widget is. Most roles follow from the
// widget's type; a widget names its own only where the type cannot tell.
enum class AccessibleRole {
    kByType,        // buttons are push buttons, labels labels, bars group nothing
    kPanel,         // a bar that is a group of its own
    kDialog,        // a panel shown over the window that a click closes
    kAlert,         // the content of a window that asks a question
    kBusyIndicator, // not itself shown: while it is visible, its window is busy
    kHidden,        // left out with its children
};

// Set by the widget's owner; read by the accessibility layer only.
struct tAccessibleHints {
    AccessibleRole role = AccessibleRole::kByType;
    // The widget whose text tells what this one's text is (a caption).
    std::weak_ptr<Widget> labelledBy;
};

} // namespace VWL
