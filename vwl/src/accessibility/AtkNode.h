#pragma once

// Private to the accessibility layer: the only place with ATK types.

#include "gp/src/common/String.h"
#include "vwl/src/accessibility/AccessibleTree.h"

#include <atk/atk.h>
#include <memory>
#include <string>
#include <vector>

namespace UIA {
class EventTarget;
}

namespace VWL {

class Pane;
class Widget;

namespace Atk {

struct tWindowRecord;

// One object of the accessible tree: the application, a window, or a widget.
struct Node {
    AtkObject* object = nullptr;  // one reference, given up with the node
    std::weak_ptr<Widget> widget; // empty for the application and the windows
    Widget* raw = nullptr;
    tWindowRecord* window = nullptr; // empty for the application
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    // What was last told, so that only changes are announced.
    std::string name;
    GP::String text;
    AccessibleTree::tStates states;
    bool busy = false;
    bool active = false; // windows only: it has the keyboard focus
    bool multiLine = false;

    ~Node();
    // The widget while it still exists.
    Widget* liveWidget() const { return widget.expired() ? nullptr : raw; }
    int indexInParent() const;
};

struct tWindowRecord {
    Pane* pane = nullptr;
    UIA::EventTarget* target = nullptr;
};

enum eInterface : unsigned { kActionInterface = 1, kTextInterface = 2, kWindowInterface = 4 };

// One wrapper type; the interfaces are those of a subtype made for each
// combination, as GObject fixes interfaces per type.
AtkObject* createObject(Node& node, AtkRole role, unsigned interfaces);
// The node is going away: the object answers as defunct from now on.
void detachObject(AtkObject* object);

// Provided by the layer: what the "click" action does, and the caption's object.
bool clickNode(Node& node);
Node* nodeOfWidget(const tWindowRecord& window, const Widget* widget);
// The objects whose relation names this node's widget as caption.
void captionedBy(const Node& node, std::vector<Node*>& values);

} // namespace Atk
} // namespace VWL
