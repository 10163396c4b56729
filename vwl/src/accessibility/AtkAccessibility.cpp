/*
 * Makes the widget windows visible to screen readers through ATK and the AT-SPI bridge.
 * startAccessibility checks for a session bus, loads the bridge at run time and installs this
 * toolkit's AtkUtil hooks. It then runs GLib's main context inside the program's message loop and
 * installs a Layer as the window observer. The Layer keeps one Node per accessible object: one
 * frame per window under the application root. After each update pass it reconciles a frame's
 * children with AccessibleTree, emitting the add, remove, name and state signals. clickNode,
 * nodeOfWidget and captionedBy reach the nodes through the global gLayer.
 */
#include "gp/src/common/Log.h"
#include "uia/src/Events.h"
#include "uia/src/GLibMainContextLoop.h"
#include "uia/src/MessageLoop.h"
#include "vwl/src/accessibility/Accessibility.h"
#include "vwl/src/accessibility/AccessibilityObserver.h"
#include "vwl/src/accessibility/AtkNode.h"
#include "vwl/src/widgets/MultilineText.h"
#include "vwl/src/widgets/Pane.h"
#include "vwl/src/widgets/Widget.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <string>
#include <sys/stat.h>

namespace VWL {

namespace Atk {

namespace {

const char kChannel[] = "VWL.Accessibility";

// The AT-SPI bridge, loaded only once a D-Bus session is known to be there:
// it brings a dozen libraries (D-Bus, systemd, gcrypt ...) that a program
// without a bus would load and bind at every start for nothing.
struct tBridge {
    // Both are set or both are null; a null init means no usable bridge.
    int (*init)(int* argc, char*** argv) = nullptr;
    void (*cleanup)() = nullptr;
};

// Loads the bridge once per process: the static keeps the first result, failure included, so a
// missing library is not looked for again. A library lacking either symbol counts as absent.
const tBridge* loadBridge() {
    static const tBridge bridge = [] {
        tBridge loaded;
        void* library = dlopen("libatk-bridge-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return loaded;
        loaded.init =
            reinterpret_cast<int (*)(int*, char***)>(dlsym(library, "atk_bridge_adaptor_init"));
        loaded.cleanup = reinterpret_cast<void (*)()>(dlsym(library, "atk_bridge_adaptor_cleanup"));
        if (!loaded.init || !loaded.cleanup)
            loaded = {};
        return loaded;
    }();
    return bridge.init ? &bridge : nullptr;
}

// Panel is also the result for any kind the switch does not return from.
AtkRole roleOf(AccessibleTree::eKind kind) {
    switch (kind) {
    case AccessibleTree::eKind::kDialog:
        return ATK_ROLE_DIALOG;
    case AccessibleTree::eKind::kAlert:
        return ATK_ROLE_ALERT;
    case AccessibleTree::eKind::kPushButton:
        return ATK_ROLE_PUSH_BUTTON;
    case AccessibleTree::eKind::kLabel:
        return ATK_ROLE_LABEL;
    case AccessibleTree::eKind::kPanel:
        break;
    }
    return ATK_ROLE_PANEL;
}

// Emits ATK's detailed signal, such as "children-changed::add", with the child's index and object.
void emitChildrenChanged(Node& parent, const char* what, int index, Node& child) {
    std::string signal = std::string("children-changed::") + what;
    g_signal_emit_by_name(parent.object, signal.c_str(), index, child.object);
}

std::string nameOf(const Widget& widget) {
    return GP::toUtf8(AccessibleTree::nameOf(widget));
}

// The accessible tree of every widget window, kept in step after each update pass.
class Layer : public AccessibilityObserver {
public:
    // Creates the application root object at once, so getRoot has an object as soon as gLayer
    // points here.
    Layer(const GP::String& applicationName, std::unique_ptr<UIA::ForeignLoop> glib,
          UIA::MessageLoop& loop)
        : glib_(std::move(glib)), loop_(loop) {
        root_.name = GP::toUtf8(applicationName);
        root_.object = createObject(root_, ATK_ROLE_APPLICATION, 0);
    }
    // Detaches the GLib loop from the message loop in the body, before the members, glib_ among
    // them, are destroyed.
    ~Layer() override { loop_.waiter().setForeignLoop(nullptr); }

    Node& root() { return root_; }
    UIA::ForeignLoop& glib() { return *glib_; }
    UIA::MessageLoop& loop() { return loop_; }

    // Builds the window's frame under the application root and announces it. The frame's role is
    // the dialog or alert role of the root widget, or frame otherwise. It then syncs the frame at
    // once so it does not start out empty. windows_ owns the record, root_.children owns the
    // frame, and windowFrames_ only points at the frame.
    void windowCreated(Pane& pane, UIA::EventTarget& target, const GP::String& title) override {
        auto window = std::make_unique<tWindowRecord>();
        window->pane = &pane;
        window->target = &target;
        auto frame = std::make_unique<Node>();
        frame->window = window.get();
        frame->parent = &root_;
        frame->name = GP::toUtf8(title);
        frame->states.showing = true;
        frame->states.enabled = true;
        AccessibleTree::eKind kind;
        const AtkRole role = AccessibleTree::rootKind(pane, kind) ? roleOf(kind) : ATK_ROLE_FRAME;
        frame->object = createObject(*frame, role, kWindowInterface);
        Node& added = *frame;
        root_.children.push_back(std::move(frame));
        windowFrames_[&pane] = &added;
        windows_[&pane] = std::move(window);
        // The frame was just appended, so its index is the new size minus one.
        emitChildrenChanged(root_, "add", int(root_.children.size()) - 1, added);
        g_signal_emit_by_name(added.object, "create");
        sync(pane);
    }

    // Emits the destroy and remove signals while the node still exists. Erasing it from
    // root_.children runs ~Node, which releases its object and every child's. The record is erased
    // last, as the nodes being destroyed point at it.
    void windowDestroyed(Pane& pane) override {
        auto frame = windowFrames_.find(&pane);
        if (frame == windowFrames_.end())
            return;
        Node* node = frame->second;
        const int index = node->indexInParent();
        g_signal_emit_by_name(node->object, "destroy");
        emitChildrenChanged(root_, "remove", index, *node);
        root_.children.erase(root_.children.begin() + index);
        windowFrames_.erase(frame);
        windows_.erase(&pane);
    }

    // Repeats are ignored, so each change of focus is announced once.
    void windowActivated(Pane& pane, bool active) override {
        auto it = windowFrames_.find(&pane);
        if (it == windowFrames_.end() || it->second->active == active)
            return;
        Node& frame = *it->second;
        frame.active = active;
        // Readers start reading a window, and what has the focus in it, from here.
        atk_object_notify_state_change(frame.object, ATK_STATE_ACTIVE, active);
        g_signal_emit_by_name(frame.object, active ? "activate" : "deactivate");
    }

    void paneUpdated(Pane& pane) override { sync(pane); }

    Node* frameOf(const tWindowRecord& window) const {
        auto it = windowFrames_.find(window.pane);
        return it == windowFrames_.end() ? nullptr : it->second;
    }

private:
    // Unknown panes are ignored, and busy is announced only when it flips.
    void sync(Pane& pane) {
        auto it = windowFrames_.find(&pane);
        if (it == windowFrames_.end())
            return;
        Node& frame = *it->second;
        syncChildren(frame, pane.rootWidget().get());
        const bool busy = AccessibleTree::isBusy(pane);
        if (busy != frame.busy) {
            frame.busy = busy;
            atk_object_notify_state_change(frame.object, ATK_STATE_BUSY, busy);
        }
    }

    // Brings node.children in line with now, the flattened accessible children of widget, keeping
    // the Node and object of every widget still present. Example: old [A,B,C], now [C,A,D]. Pass 1
    // removes B, leaving [A,C]. Pass 2 moves C to index 0 to give [C,A], finds A in place, then
    // creates D at index 2, giving [C,A,D].
    void syncChildren(Node& node, Widget* widget) {
        std::vector<Widget*> now;
        if (widget && widget->isVisible())
            AccessibleTree::childrenOf(*widget, now);
        // Pass 1: the children that left (hidden, removed or gone).
        for (std::size_t i = node.children.size(); i-- > 0;) {
            Node& child = *node.children[i];
            if (child.liveWidget() && std::find(now.begin(), now.end(), child.raw) != now.end())
                continue;
            emitChildrenChanged(node, "remove", int(i), child);
            node.children.erase(node.children.begin() + std::ptrdiff_t(i));
        }
        // Pass 2: the new ones, at their places.
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (i < node.children.size() && node.children[i]->raw == now[i])
                continue;
            auto moved =
                std::find_if(node.children.begin() + std::ptrdiff_t(i), node.children.end(),
                             [&](const auto& c) { return c->raw == now[i]; });
            if (moved != node.children.end()) {
                std::unique_ptr<Node> keep = std::move(*moved);
                node.children.erase(moved);
                node.children.insert(node.children.begin() + std::ptrdiff_t(i), std::move(keep));
                // A move emits no signal; only removals and insertions are announced.
                continue;
            }
            node.children.insert(node.children.begin() + std::ptrdiff_t(i),
                                 createNode(node, *now[i]));
            emitChildrenChanged(node, "add", int(i), *node.children[i]);
        }
        // Pass 3: what changed in each of them, then their own children.
        for (auto& child : node.children) {
            update(*child);
            // A hidden widget collects no children, so the recursion empties the subtree of a node
            // whose widget is hidden.
            syncChildren(*child, child->raw);
        }
    }

    // Buttons and dialogs get the action interface, and Label and MultilineText the text
    // interface. The name and states are stored now so that update can compare against them later.
    std::unique_ptr<Node> createNode(Node& parent, Widget& widget) {
        auto node = std::make_unique<Node>();
        node->widget = widget.weak_from_this();
        node->raw = &widget;
        node->window = parent.window;
        node->parent = &parent;
        AccessibleTree::eKind kind = AccessibleTree::eKind::kPanel;
        AccessibleTree::kindOf(widget, kind);
        unsigned interfaces = 0;
        if (kind == AccessibleTree::eKind::kPushButton || kind == AccessibleTree::eKind::kDialog)
            interfaces |= kActionInterface;
        if (AccessibleTree::hasText(widget))
            interfaces |= kTextInterface;
        node->multiLine = dynamic_cast<const DETAIL::MultilineText*>(&widget) != nullptr;
        node->name = nameOf(widget);
        node->states = AccessibleTree::statesOf(widget);
        node->object = createObject(*node, roleOf(kind), interfaces);
        return node;
    }

    // Compares the current name and states with the stored ones and notifies only what changed. A
    // node whose widget is gone is left as it is.
    void update(Node& node) {
        Widget* widget = node.liveWidget();
        if (!widget)
            return;
        std::string name = nameOf(*widget);
        if (name != node.name) {
            const std::string old = std::move(node.name);
            node.name = std::move(name);
            // Text objects announce a rename as removing the whole old text and inserting the new
            // one. Lengths are counted in characters, not bytes: "Öl" is 3 bytes but length 2.
            if (ATK_IS_TEXT(node.object)) {
                const gint oldLength = gint(g_utf8_strlen(old.c_str(), -1));
                const gint newLength = gint(g_utf8_strlen(node.name.c_str(), -1));
                g_signal_emit_by_name(node.object, "text-remove", 0, oldLength, old.c_str());
                g_signal_emit_by_name(node.object, "text-insert", 0, newLength, node.name.c_str());
            }
            g_object_notify(G_OBJECT(node.object), "accessible-name");
        }
        const AccessibleTree::tStates now = AccessibleTree::statesOf(*widget);
        const AccessibleTree::tStates was = node.states;
        node.states = now;
        // ATK has separate visible and showing states, and separate enabled and sensitive states;
        // both states of a pair follow the one widget flag.
        if (now.showing != was.showing) {
            atk_object_notify_state_change(node.object, ATK_STATE_VISIBLE, now.showing);
            atk_object_notify_state_change(node.object, ATK_STATE_SHOWING, now.showing);
        }
        if (now.enabled != was.enabled) {
            atk_object_notify_state_change(node.object, ATK_STATE_ENABLED, now.enabled);
            atk_object_notify_state_change(node.object, ATK_STATE_SENSITIVE, now.enabled);
        }
        if (now.focused != was.focused)
            atk_object_notify_state_change(node.object, ATK_STATE_FOCUSED, now.focused);
    }

    Node root_;
    // Owns the record that each node of a window points at through window. windowDestroyed erases
    // it only after that window's nodes are gone.
    std::map<Pane*, std::unique_ptr<tWindowRecord>> windows_;
    // Non-owning: the frames belong to root_.children.
    std::map<Pane*, Node*> windowFrames_;
    std::unique_ptr<UIA::ForeignLoop> glib_;
    UIA::MessageLoop& loop_;
};

// Set during startAccessibility before the bridge's init runs, so getRoot returns the root during
// init. Every failure after that point clears it again.
Layer* gLayer = nullptr;

// Whether a session bus, where the accessibility bus is announced, can be
// reached without starting one: asked without it, D-Bus would start a bus of
// its own through dbus-launch, which costs start-up time and is no screen reader.
bool sessionBusReachable() {
    for (const char* name : {"AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS"})
        if (const char* value = std::getenv(name); value && *value)
            return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    // A socket at $XDG_RUNTIME_DIR/bus is the user's session bus; a missing path or a non-socket
    // counts as none.
    return runtime && *runtime && stat((std::string(runtime) + "/bus").c_str(), &info) == 0 &&
           S_ISSOCK(info.st_mode);
}

// The bridge learns of events through emission hooks on the signals it names
// as "toolkit:type:signal[:detail]" ("window:signal" for the window interface).
struct tListener {
    // Removing a hook needs both the signal id and the hook id.
    guint signal;
    gulong hook;
};
std::map<guint, tListener> gListeners;
// Ids are handed out from 1 upward, so 0 can mean that no listener was added.
guint gNextListener = 1;

// "Atk:AtkObject:state-change:focused" gives type AtkObject, signal state-change and detail
// focused, while "window:activate" goes to the window interface. The first field of the three- and
// four-part form is not checked. Any other form, an unknown type or an unknown signal returns 0
// and adds nothing.
guint addGlobalEventListener(GSignalEmissionHook listener, const gchar* eventType) {
    gchar** parts = g_strsplit(eventType, ":", 4);
    const guint count = g_strv_length(parts);
    GType type = 0;
    const char* signalName = nullptr;
    const char* detail = nullptr;
    if (count == 2 && g_str_equal(parts[0], "window")) {
        type = ATK_TYPE_WINDOW;
        signalName = parts[1];
    } else if (count >= 3) {
        type = g_type_from_name(parts[1]);
        signalName = parts[2];
        detail = count == 4 ? parts[3] : nullptr;
    }
    guint id = 0;
    if (type) {
        // Signals exist once their class or interface has been initialised.
        gpointer reference =
            G_TYPE_IS_INTERFACE(type) ? g_type_default_interface_ref(type) : g_type_class_ref(type);
        const guint signal = g_signal_lookup(signalName, type);
        if (signal) {
            const gulong hook = g_signal_add_emission_hook(
                signal, detail ? g_quark_from_string(detail) : 0, listener, nullptr, nullptr);
            id = gNextListener++;
            gListeners[id] = {signal, hook};
        }
        // Each reference taken above is dropped the matching way once the hook is in place.
        if (G_TYPE_IS_INTERFACE(type))
            g_type_default_interface_unref(reference);
        else
            g_type_class_unref(reference);
    }
    g_strfreev(parts);
    return id;
}

void removeGlobalEventListener(guint id) {
    auto it = gListeners.find(id);
    if (it == gListeners.end())
        return;
    g_signal_remove_emission_hook(it->second.signal, it->second.hook);
    gListeners.erase(it);
}

// nullptr before startAccessibility sets the layer and after stopAccessibility clears it.
AtkObject* getRoot() {
    return gLayer ? gLayer->root().object : nullptr;
}

const gchar* getToolkitName() {
    return "VWL";
}

const gchar* getToolkitVersion() {
    return "1.0";
}

// Overrides the methods on AtkUtil's class. The class reference taken here is not dropped, so the
// class, and with it these overrides, stay in place.
void installUtil() {
    auto* util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
    util->add_global_event_listener = addGlobalEventListener;
    util->remove_global_event_listener = removeGlobalEventListener;
    util->get_root = getRoot;
    util->get_toolkit_name = getToolkitName;
    util->get_toolkit_version = getToolkitVersion;
}

} // namespace

// Children are cleared explicitly so that each child's object is released before its parent's, not
// after the body as member destruction would do.
Node::~Node() {
    children.clear();
    if (object) {
        detachObject(object);
        g_object_unref(object);
    }
}

// -1 for a node without a parent, or one not found among its parent's children.
int Node::indexInParent() const {
    if (!parent)
        return -1;
    for (std::size_t i = 0; i < parent->children.size(); ++i)
        if (parent->children[i].get() == this)
            return int(i);
    return -1;
}

// Returns true once both events are posted, before the click has run. It returns false for a dead
// widget, a node without window or layer, a hidden or disabled widget, or a widget with no point a
// pointer can hit.
bool clickNode(Node& node) {
    Widget* widget = node.liveWidget();
    if (!widget || !node.window || !gLayer)
        return false;
    // A button that cannot be seen or used cannot be clicked either.
    UIA::tPoint point;
    if (!widget->isEffectivelyVisible() || !widget->isEnabled() ||
        !AccessibleTree::clickPoint(*widget, point))
        return false;
    // Posted as the display's events are, so the click takes the pointer's
    // path (hit test, modal windows, signals) and runs after this call.
    for (int code : {UIA::kMouseDownEvent, UIA::kMouseUpEvent}) {
        auto event = std::make_shared<UIA::tMouseEvent>();
        event->position = point;
        event->button = UIA::kLeftButton;
        UIA::tMessage message;
        message.target = node.window->target;
        message.eventCode = code;
        message.data = event;
        gLayer->loop().post(std::move(message));
    }
    return true;
}

// Depth-first search of the window's frame subtree with an explicit stack. It returns nullptr when
// the widget has no node with a live widget in that window.
Node* nodeOfWidget(const tWindowRecord& window, const Widget* widget) {
    if (!widget || !gLayer)
        return nullptr;
    Node* frame = gLayer->frameOf(window);
    std::vector<Node*> pending{frame};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        if (!node)
            continue;
        if (node->raw == widget && node->liveWidget())
            return node;
        for (auto& child : node->children)
            pending.push_back(child.get());
    }
    return nullptr;
}

// Appends to values, without clearing it, every node of the caption's window whose widget names
// the caption's widget as labelledBy.
void captionedBy(const Node& caption, std::vector<Node*>& values) {
    if (!caption.liveWidget() || !caption.window || !gLayer)
        return;
    std::vector<Node*> pending{gLayer->frameOf(*caption.window)};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        if (!node)
            continue;
        if (Widget* widget = node->liveWidget())
            if (AccessibleTree::labelledBy(*widget) == caption.raw)
                values.push_back(node);
        for (auto& child : node->children)
            pending.push_back(child.get());
    }
}

} // namespace Atk

// A second call while the support is running returns true and changes nothing.
bool startAccessibility(const GP::String& applicationName, UIA::MessageLoop& loop) {
    if (Atk::gLayer)
        return true;
    // The switch other toolkits honour, for a user who wants no bridge at all.
    if (const char* off = std::getenv("NO_AT_BRIDGE"); off && std::strcmp(off, "1") == 0)
        return false;
    const auto began = std::chrono::steady_clock::now();
    // What the search for the bus cost, for the log: start-up must not wait for it.
    const auto took = [began] {
        const std::chrono::duration<double, std::milli> ms =
            std::chrono::steady_clock::now() - began;
        char text[32];
        std::snprintf(text, sizeof text, " (%.1f ms)", ms.count());
        return GP::fromUtf8(text);
    };
    if (!Atk::sessionBusReachable()) {
        GP::log(Atk::kChannel, u"no D-Bus session: screen readers cannot see the windows" + took());
        return false;
    }
    const Atk::tBridge* bridge = Atk::loadBridge();
    if (!bridge) {
        GP::log(Atk::kChannel,
                u"the AT-SPI bridge (libatk-bridge-2.0) is not installed: screen readers cannot "
                u"see the windows" +
                    took());
        return false;
    }
    std::unique_ptr<UIA::ForeignLoop> glib = UIA::createGLibMainContextLoop();
    if (!glib)
        return false;
    Atk::installUtil();
    auto layer = std::make_unique<Atk::Layer>(applicationName, std::move(glib), loop);
    Atk::gLayer = layer.get();
    // Connects to the accessibility bus and registers the application; fails
    // at once when there is no bus, and then nothing of this stays.
    if (bridge->init(nullptr, nullptr) != 0) {
        // The unique_ptr still owns the layer, so returning frees it.
        Atk::gLayer = nullptr;
        GP::log(Atk::kChannel,
                u"no accessibility bus: screen readers cannot see the windows" + took());
        return false;
    }
    // If the GLib loop cannot be attached, the bridge is cleaned up again, and returning frees the
    // layer.
    if (!loop.waiter().setForeignLoop(&layer->glib())) {
        bridge->cleanup();
        Atk::gLayer = nullptr;
        return false;
    }
    // Ownership passes to gLayer's raw pointer, which stopAccessibility deletes. Installing the
    // observer replays every window made before this call.
    setAccessibilityObserver(layer.release());
    GP::log(Atk::kChannel, u"on the accessibility bus" + took());
    return true;
}

// Uninstalls the observer first, so no window event reaches a layer being torn down. It then
// cleans up the bridge before the layer and its objects are deleted.
void stopAccessibility() {
    if (!Atk::gLayer)
        return;
    setAccessibilityObserver(nullptr);
    if (const Atk::tBridge* bridge = Atk::loadBridge())
        bridge->cleanup();
    delete Atk::gLayer;
    Atk::gLayer = nullptr;
}

} // namespace VWL
