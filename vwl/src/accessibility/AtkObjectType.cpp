/*
 * Exposes the nodes of the accessible tree to ATK as GObjects. Each object is a VwlAccessible
 * holding a raw pointer to its Node, and the class hooks read name, children, parent, states and
 * relations straight from that node. typeFor derives one subtype of the base type for each
 * combination of interface bits, registering it once and caching it. createObject ties a new
 * object to a node. After detachObject clears that pointer, the node-reading hooks answer as for a
 * vanished node: defunct state, empty name, no children, no parent.
 */
#include "vwl/src/accessibility/AtkNode.h"

#include <cstdio>
#include <map>

namespace VWL::Atk {

namespace {

// The AtkObject must come first, so that the pointer casts in nodeOf, createObject and
// detachObject land on the same memory; node is null once detached.
struct VwlAccessible {
    AtkObject parent;
    Node* node;
};

struct VwlAccessibleClass {
    AtkObjectClass parent;
};

GType baseType();

// Valid for every object of the types made by typeFor, as all of them share VwlAccessible's
// layout.
Node* nodeOf(gpointer object) {
    return reinterpret_cast<VwlAccessible*>(object)->node;
}

const gchar* getName(AtkObject* object) {
    Node* node = nodeOf(object);
    return node ? node->name.c_str() : "";
}

gint getChildCount(AtkObject* object) {
    Node* node = nodeOf(object);
    return node ? gint(node->children.size()) : 0;
}

// Returns a new reference, which the caller gives up, while the node keeps its own; an index
// outside 0..size-1 gives null.
AtkObject* refChild(AtkObject* object, gint index) {
    Node* node = nodeOf(object);
    if (!node || index < 0 || std::size_t(index) >= node->children.size())
        return nullptr;
    return ATK_OBJECT(g_object_ref(node->children[std::size_t(index)]->object));
}

// No reference is added here; the application node has no parent, so it answers null.
AtkObject* getParent(AtkObject* object) {
    Node* node = nodeOf(object);
    return node && node->parent ? node->parent->object : nullptr;
}

gint getIndexInParent(AtkObject* object) {
    Node* node = nodeOf(object);
    return node ? node->indexInParent() : -1;
}

// A fresh set on each call, owned by the caller; a detached node reports only DEFUNCT.
AtkStateSet* refStateSet(AtkObject* object) {
    AtkStateSet* set = atk_state_set_new();
    Node* node = nodeOf(object);
    if (!node) {
        atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
        return set;
    }
    const AccessibleTree::tStates& s = node->states;
    // A single tree state can map to two ATK states: showing gives VISIBLE and SHOWING, and
    // enabled gives ENABLED and SENSITIVE.
    if (s.showing) {
        atk_state_set_add_state(set, ATK_STATE_VISIBLE);
        atk_state_set_add_state(set, ATK_STATE_SHOWING);
    }
    if (s.enabled) {
        atk_state_set_add_state(set, ATK_STATE_ENABLED);
        atk_state_set_add_state(set, ATK_STATE_SENSITIVE);
    }
    if (s.focusable)
        atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
    if (s.focused)
        atk_state_set_add_state(set, ATK_STATE_FOCUSED);
    if (node->busy)
        atk_state_set_add_state(set, ATK_STATE_BUSY);
    if (node->active)
        atk_state_set_add_state(set, ATK_STATE_ACTIVE);
    if (node->multiLine)
        atk_state_set_add_state(set, ATK_STATE_MULTI_LINE);
    return set;
}

void addRelation(AtkRelationSet* set, AtkRelationType type, const std::vector<Node*>& targets) {
    // With no targets, no relation is added, so an empty relation never reaches the set.
    if (targets.empty())
        return;
    std::vector<AtkObject*> objects;
    for (Node* target : targets)
        objects.push_back(target->object);
    AtkRelation* relation = atk_relation_new(objects.data(), gint(objects.size()), type);
    atk_relation_set_add(set, relation);
    // The set keeps its own reference to the relation, so this one is dropped.
    g_object_unref(relation);
}

AtkRelationSet* refRelationSet(AtkObject* object) {
    AtkRelationSet* set = atk_relation_set_new();
    Node* node = nodeOf(object);
    // The application node has no window to resolve widgets in, so it has no relations.
    if (!node || !node->window)
        return set;
    // LABELLED_BY is skipped when the widget is gone or nodeOfWidget finds no node for its
    // caption.
    if (Widget* widget = node->liveWidget())
        if (Node* caption = nodeOfWidget(*node->window, AccessibleTree::labelledBy(*widget)))
            addRelation(set, ATK_RELATION_LABELLED_BY, {caption});
    std::vector<Node*> values;
    captionedBy(*node, values);
    addRelation(set, ATK_RELATION_LABEL_FOR, values);
    return set;
}

// Action: "click", done the way a pointer click is.
gboolean doAction(AtkAction* action, gint index) {
    Node* node = nodeOf(action);
    // Only action 0 exists; it fails for a detached node or when clickNode refuses.
    return index == 0 && node && clickNode(*node);
}

gint getActionCount(AtkAction*) {
    return 1;
}

const gchar* getActionName(AtkAction*, gint index) {
    return index == 0 ? "click" : nullptr;
}

const gchar* getActionDescription(AtkAction*, gint index) {
    return index == 0 ? "Clicks the button" : nullptr;
}

void initAction(gpointer iface, gpointer) {
    auto* a = static_cast<AtkActionIface*>(iface);
    a->do_action = doAction;
    a->get_n_actions = getActionCount;
    a->get_name = getActionName;
    a->get_description = getActionDescription;
}

// Text: the label's text, read-only, offsets in characters.
const std::string& textOf(AtkText* text) {
    // The static empty string lets a detached node return a reference that stays valid.
    static const std::string none;
    Node* node = nodeOf(text);
    return node ? node->name : none;
}

gchar* getText(AtkText* text, gint start, gint end) {
    const std::string& utf8 = textOf(text);
    // Offsets are clamped into 0..count, and a negative end means the end of the text. For the
    // name "héllo" (5 characters), start 1 and end -1 give end 5 and the text "éllo". Both
    // branches return newly allocated memory for the caller to free.
    const glong count = g_utf8_strlen(utf8.c_str(), -1);
    if (start < 0)
        start = 0;
    if (end < 0 || end > count)
        end = gint(count);
    if (start >= end)
        return g_strdup("");
    return g_utf8_substring(utf8.c_str(), start, end);
}

gint getCharacterCount(AtkText* text) {
    return gint(g_utf8_strlen(textOf(text).c_str(), -1));
}

gunichar getCharacterAtOffset(AtkText* text, gint offset) {
    const std::string& utf8 = textOf(text);
    // Offsets outside the text give character 0.
    if (offset < 0 || offset >= g_utf8_strlen(utf8.c_str(), -1))
        return 0;
    return g_utf8_get_char(g_utf8_offset_to_pointer(utf8.c_str(), offset));
}

gint getCaretOffset(AtkText*) {
    return 0;
}

// A label is read as a whole; granularities finer than the text give one character.
gchar* getStringAtOffset(AtkText* text, gint offset, AtkTextGranularity granularity, gint* start,
                         gint* end) {
    // For a 5-character name, CHAR at offset 2 gives 2..3, while WORD at offset 2, or CHAR at
    // offset 7, gives the whole 0..5.
    const gint count = getCharacterCount(text);
    if (granularity == ATK_TEXT_GRANULARITY_CHAR && offset >= 0 && offset < count) {
        *start = offset;
        *end = offset + 1;
    } else {
        *start = 0;
        *end = count;
    }
    return getText(text, *start, *end);
}

void initText(gpointer iface, gpointer) {
    auto* t = static_cast<AtkTextIface*>(iface);
    t->get_text = getText;
    t->get_character_count = getCharacterCount;
    t->get_character_at_offset = getCharacterAtOffset;
    t->get_caret_offset = getCaretOffset;
    t->get_string_at_offset = getStringAtOffset;
}

void initWindow(gpointer, gpointer) {}

// Only the base type sets these hooks; the subtypes register no class_init and inherit them.
void classInit(gpointer klass, gpointer) {
    auto* c = static_cast<AtkObjectClass*>(klass);
    c->get_name = getName;
    c->get_n_children = getChildCount;
    c->ref_child = refChild;
    c->get_parent = getParent;
    c->get_index_in_parent = getIndexInParent;
    c->ref_state_set = refStateSet;
    c->ref_relation_set = refRelationSet;
}

GType baseType() {
    static GType type = 0;
    if (!type) {
        GTypeInfo info{};
        info.class_size = sizeof(VwlAccessibleClass);
        info.class_init = classInit;
        info.instance_size = sizeof(VwlAccessible);
        type = g_type_register_static(ATK_TYPE_OBJECT, "VwlAccessible", &info, GTypeFlags(0));
    }
    return type;
}

// Interfaces 0 gives the base type. For kActionInterface | kTextInterface, the value is 3, so
// "VwlAccessible3" is registered on the first call and taken from the map afterwards.
GType typeFor(unsigned interfaces) {
    static std::map<unsigned, GType> types;
    if (interfaces == 0)
        return baseType();
    // A reference into the map: a new entry starts at 0 and is filled by the registration below.
    GType& type = types[interfaces];
    if (type)
        return type;
    char name[32];
    std::snprintf(name, sizeof name, "VwlAccessible%u", interfaces);
    GTypeInfo info{};
    info.class_size = sizeof(VwlAccessibleClass);
    info.instance_size = sizeof(VwlAccessible);
    type = g_type_register_static(baseType(), name, &info, GTypeFlags(0));
    if (interfaces & kActionInterface) {
        const GInterfaceInfo action{initAction, nullptr, nullptr};
        g_type_add_interface_static(type, ATK_TYPE_ACTION, &action);
    }
    if (interfaces & kTextInterface) {
        const GInterfaceInfo text{initText, nullptr, nullptr};
        g_type_add_interface_static(type, ATK_TYPE_TEXT, &text);
    }
    if (interfaces & kWindowInterface) {
        const GInterfaceInfo window{initWindow, nullptr, nullptr};
        g_type_add_interface_static(type, ATK_TYPE_WINDOW, &window);
    }
    return type;
}

} // namespace

AtkObject* createObject(Node& node, AtkRole role, unsigned interfaces) {
    // The node is set before initialization, so any hook reached from then on finds it.
    auto* object = static_cast<VwlAccessible*>(g_object_new(typeFor(interfaces), nullptr));
    object->node = &node;
    AtkObject* atk = ATK_OBJECT(object);
    atk_object_initialize(atk, nullptr);
    atk->role = role;
    atk->layer = ATK_LAYER_WIDGET;
    return atk;
}

// The pointer is cleared before the notification, so a listener that asks for the state set at
// once already sees DEFUNCT.
void detachObject(AtkObject* object) {
    reinterpret_cast<VwlAccessible*>(object)->node = nullptr;
    atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
}

} // namespace VWL::Atk
