#pragma once

#include "vwl/src/style/StyleParser2.h"
#include "vwl/src/style/StyleRecords.h"

#include <boost/range/iterator_range.hpp>
#include <cstdint>
#include <string>
#include <vector>

namespace VWL {

// The records under construction and the actions of the stylesheet grammar's
// rules, for one buffer. Kept apart from the grammar, which alone includes Spirit.
struct StyleGrammarActions {
    using Iterator = const char*;

    StyleParser2& owner;
    std::string bufferName;
    int line = 1;
    int styleStartLine = 1;
    Iterator countedUpTo = nullptr; // line ends before this position are counted

    tSimpleSelector simple;
    std::vector<tSimpleSelector> selector;
    std::vector<tSelector> selectors;
    std::vector<tDeclaration> declarations;
    std::string declarationName;
    tPropertyValue declarationValue;

    // Scratch values of the rule being read.
    tAttrSelector attribute;
    std::string constantName;
    tPropertyValue value;
    std::vector<unsigned> components;
    bool colorHasAlpha = false;
    bool stateExpected = true;
    double number = 0;
    bool numberIsInteger = false;
    std::int32_t integer = 0;
    int unit = 0;

    StyleGrammarActions(StyleParser2& o, std::string name)
        : owner(o), bufferName(std::move(name)) {}

    // A line end is counted once however often backtracking reads it again;
    // `end` is past the whole line end, so the "\n" of a counted "\r\n" is not
    // counted again when the error recovery steps over it.
    void countLineEnd(Iterator at, Iterator end) {
        if (countedUpTo && at < countedUpTo)
            return;
        countedUpTo = end;
        ++line;
        if (selectors.empty() && selector.empty())
            styleStartLine = line;
    }
    void onEol(const boost::iterator_range<Iterator>& range) {
        countLineEnd(range.begin(), range.end());
    }

    void setType(const std::string& s) { simple.typeName = s; }
    void setTypeArgument(const std::string& s) { simple.typeArgument = s; }
    void setStyleClass(const std::string& s) { simple.styleClass = s; }
    void setElementId(const std::string& s) { simple.elementId = s; }
    void setAttributeName(const std::string& s) { attribute.name = s; }
    void setAttributeRule(int r) { attribute.rule = static_cast<AttibuteSelector::eRule>(r); }
    void setAttributeValue(const std::string& s) { attribute.value = s; }
    void appendAttribute() {
        simple.attributes.push_back(std::move(attribute));
        attribute = {};
    }
    void setStateExpected(bool expected) { stateExpected = expected; }
    void appendState(const std::string& name) { simple.states.push_back({stateExpected, name}); }
    void setRelation(bool direct) { simple.directParent = direct; }
    void endSimpleSelector() {
        if (!simple.isEmpty())
            selector.push_back(std::move(simple));
        simple = {};
    }
    void endSelector() {
        if (!selector.empty())
            selectors.push_back({std::move(selector), bufferName, styleStartLine});
        selector.clear();
    }
    void setDeclarationName(const std::string& s) { declarationName = s; }
    void setDeclarationValue() { declarationValue = value; }
    void endDeclaration() {
        if (!declarationName.empty())
            declarations.push_back({Name(declarationName), std::move(declarationValue)});
        declarationName.clear();
        declarationValue = {};
    }
    void endStyle() {
        if (!selectors.empty() && !declarations.empty())
            owner.addStyle({std::move(selectors), std::move(declarations)});
        selectors.clear();
        declarations.clear();
    }
    // A rule whose block failed is dropped whole rather than joining the next one.
    void discardStyle() {
        simple = {};
        selector.clear();
        selectors.clear();
        declarations.clear();
        declarationName.clear();
        declarationValue = {};
    }

    void setInteger(std::int32_t i) { number = i, integer = i, numberIsInteger = true; }
    void setFloat(float f) { number = f, numberIsInteger = false; }
    void setUnit(int u) { unit = u; }
    void makeNumeric() {
        auto u = static_cast<Property::eUnit>(unit);
        value = numberIsInteger ? tPropertyValue::integer(integer, u)
                                : tPropertyValue::real(static_cast<float>(number), u);
    }
    void makeBool(bool b) { value = tPropertyValue::boolean(b); }
    void makeUrl(const std::string& s) { value = tPropertyValue::text(s, Property::UrlKind); }
    void makeWord(const std::string& s) { value = tPropertyValue::text(s, Property::StringKind); }
    void startColor(bool alpha) {
        colorHasAlpha = alpha;
        components.clear();
    }
    void addComponent(unsigned c) { components.push_back(c); }
    void endColor();
    void makeHexColor(unsigned n) {
        value = tPropertyValue::color(0xFF000000u + (n & 0x00FFFFFFu));
    }
    void makeConstant(const std::string& name) { value = owner.constant(name, line); }
    void setConstantName(const std::string& s) { constantName = s; }
    void defineConstant() { owner.defineConstant(constantName, value, line); }
    void import(const std::string& name) { owner.importStylesheet(name, line); }

    // Reports a syntax error and skips to the rule's stop character, counting
    // line ends and stepping over comments on the way.
    void recover(Iterator& first, Iterator last, Iterator where, const std::string& expected,
                 char stop, bool after, bool dropStyle);
};

} // namespace VWL
