/*
 * A style element with no widget behind it, for tests of style matching. Type, class, id and an
 * optional parent are fixed at construction. Tests set attributes, orientation and states through
 * the public fields before a stylesheet resolves against it.
 */
#pragma once

#include "vwl/src/style/StyleElement.h"

#include <map>
#include <string>

namespace VWL::TestSupport {

// A widget as the matcher sees it, without any widget.
struct FakeElement : IStyleElement {
    FakeElement(const char* type, const char* cls = "", const char* id = "",
                const FakeElement* parentElement = nullptr)
        : type_(type), class_(cls), id_(id), parent(parentElement) {}

    Name typeName() const override { return type_; }
    Name styleClass() const override { return class_; }
    Name elementId() const override { return id_; }
    const IStyleElement* styleParent() const override { return parent; }
    // A name not in the map answers tDoesntExist, so attribute selectors can tell a missing
    // attribute from one set to empty text.
    tAttributeValue attribute(Name name) const override {
        auto it = attributes.find(name.str());
        if (it == attributes.end())
            return AttibuteSelector::tDoesntExist{};
        return it->second;
    }
    std::optional<bool> isHorizontal() const override { return horizontal; }
    // The flag in states is passed through forced.resolve, which gives the answer.
    bool state(eWidgetState which) const override { return forced.resolve(which, states[which]); }

    void set(const std::string& name, const char16_t* text) { attributes[name] = GP::String(text); }

    Name type_, class_, id_;
    const FakeElement* parent;
    std::map<std::string, tAttributeValue> attributes;
    std::optional<bool> horizontal;
    // Only the first state starts true.
    std::array<bool, kWidgetStateCount> states{true, false, false, false, false, false, false};
    ForcedStates forced;
};

} // namespace VWL::TestSupport
