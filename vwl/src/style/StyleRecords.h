#pragma once

#include "vwl/src/style/Name.h"
#include "vwl/src/style/PropertyValue.h"

#include <string>
#include <vector>

namespace VWL {

// The class name is spelled so in the toolkit; kept for familiarity.
struct AttibuteSelector {
    // Values 0 and 1 are reserved for tests the language cannot write.
    enum eRule { Equals = 2, StartsWith = 3, EndsWith = 4, Contains = 5, NotEquals = 6 };
    struct tDoesntExist {
        bool operator==(const tDoesntExist&) const { return true; }
    };
};

struct tAttrSelector {
    std::string name;
    AttibuteSelector::eRule rule = AttibuteSelector::Equals;
    std::string value;
};

struct tStateSelector {
    bool expected = true; // false when written with "!"
    std::string name;
};

struct tSimpleSelector {
    std::string typeName; // "*" means any type
    std::string typeArgument;
    std::string styleClass;
    std::string elementId;
    std::vector<tStateSelector> states;
    std::vector<tAttrSelector> attributes;
    bool directParent =
        false; // relation to the previous simple selector: "::" rather than whitespace

    bool isEmpty() const {
        return typeName.empty() && typeArgument.empty() && styleClass.empty() &&
               elementId.empty() && states.empty() && attributes.empty();
    }
};

struct tSelector {
    std::vector<tSimpleSelector> simple; // left to right as written
    std::string source;
    int line = 0;
};

struct tDeclaration {
    Name name;
    tPropertyValue value;
};

struct tStyle {
    std::vector<tSelector> selectors;
    std::vector<tDeclaration> declarations;
};

struct tConstant {
    std::string name; // without "$"
    tPropertyValue value;
};

} // namespace VWL
