/*
 * Tests how stylesheet text becomes per-element property values. Text is parsed by StyleParser2
 * and its rules are handed to a StyleSet. buildList then gathers, for one property, the candidate
 * rules ordered by specificity, and find returns the first candidate whose selector holds for a
 * FakeElement at that moment. States, attributes and ancestors are therefore tested when a value
 * is read, not when the list is built. The fixture at the end loads the firmware updater
 * stylesheet from the source tree and checks what it resolves to.
 */
#include "FakeElement.h"
#include "ParserFixture.h"
#include "vwl/src/style/StyleDump.h"
#include "vwl/src/style/StyleParser2.h"
#include "vwl/src/style/StyleSet.h"

#include <gtest/gtest.h>

namespace VWL {
namespace {

using TestSupport::FakeElement;

// Records a test failure when parsing fails or reports errors, printing the text with it. The
// parsed rules are still handed to a fresh set and returned, so the caller's expectations run and
// show what went wrong.
StyleSet compile(const std::string& text) {
    StyleParser2 parser;
    EXPECT_TRUE(parser.processString(text));
    EXPECT_TRUE(parser.errors().empty()) << text;
    StyleSet set;
    set.setRules(parser.takeStyles());
    return set;
}

// The value that wins for a property, as text; "(none)" when no rule gives one.
std::string read(const StyleSet& set, const IStyleElement& e, const char* property) {
    // buildList collects the candidates for this element and property. find walks them and returns
    // the first that holds, or null when none does.
    const tPropertyValue* v = set.buildList(e, Name(property)).find(e);
    return v ? valueText(*v) : "(none)";
}

// No rules are set here, so every value comes from the set's default style.
TEST(DefaultStyle, GivesEveryWidgetItsColoursBeforeAStylesheetIsLoaded) {
    StyleSet set;
    FakeElement label("Label"), bar("Bar");
    EXPECT_EQ(read(set, label, "background-color"), "#FFC0C0C0 color");
    EXPECT_EQ(read(set, label, "background-border-color"), "#FF808080 color");
    EXPECT_EQ(read(set, label, "foreground-color"), "#FF000000 color");
    EXPECT_EQ(read(set, bar, "background-color"), "#FF202020 color");
    // Hovering alone is enough to change the label's background from the plain default.
    label.states[StateOver] = true;
    EXPECT_EQ(read(set, label, "background-color"), "#FFD0D0D0 color");
    // Pressed wins over the pointer because it comes first in the default style.
    label.states[StateDown] = true;
    // Both types resolve to the same pressed grey, so the pressed default rule is not tied to one
    // widget type.
    bar.states[StateDown] = true;
    EXPECT_EQ(read(set, label, "background-color"), "#FFB0B0B0 color");
    EXPECT_EQ(read(set, bar, "background-color"), "#FFB0B0B0 color");
}

// Written values must be identifiers in a stylesheet, but the tests themselves
// compare any text, as the toolkit's own attribute tests do.
TEST(SelectorMatching, StringOperatorsOnAnyText) {
    // Each row holds an operator, the value written in the selector, the element's actual text and
    // the expected result. An empty suffix holds for any text, and a prefix longer than the text
    // fails.
    const struct {
        AttibuteSelector::eRule rule;
        const char16_t* written;
        const char16_t* actual;
        bool holds;
    } cases[] = {
        {AttibuteSelector::StartsWith, u"S1", u"S1", true},
        {AttibuteSelector::StartsWith, u"S1", u"S10", true},
        {AttibuteSelector::StartsWith, u"S1", u"S2", false},
        {AttibuteSelector::StartsWith, u"S1", u"S", false},
        {AttibuteSelector::EndsWith, u"1", u"S1", true},
        {AttibuteSelector::EndsWith, u"1", u"S11", true},
        {AttibuteSelector::EndsWith, u"1", u"S10", false},
        {AttibuteSelector::EndsWith, u"", u"S", true},
        {AttibuteSelector::Contains, u"1", u"S10", true},
        {AttibuteSelector::Contains, u"2", u"S10", false},
        {AttibuteSelector::Equals, u"", u"", true},
        {AttibuteSelector::NotEquals, u"a", u"b", true},
    };
    for (const auto& c : cases) {
        // Builds the attribute test directly, without the parser, so values that would not be
        // valid identifiers can be compared.
        tAttributeTest test{Name("a"), c.rule, c.written};
        EXPECT_EQ(test.holds(GP::String(c.actual)), c.holds)
            << int(c.rule) << " " << GP::toUtf8(c.actual);
    }
}

// A selector and whether it should give the element the property.
struct tMatchCase {
    const char* selector;
    bool matches;
};

TEST(SelectorMatching, AttributeTests) {
    // A Bar whose second argument is the name that ".Design" and getStyle match, with id "wheel".
    // step and hasFocus are text attributes, flag is a boolean attribute, and the element reports
    // itself as not horizontal.
    FakeElement e("Bar", "Design", "wheel");
    e.set("step", u"S11");
    e.set("hasFocus", u"true");
    e.attributes["flag"] = false;
    e.horizontal = false;
    const tMatchCase cases[] = {
        {"Bar[step=S11]", true},
        {"Bar[step=S1]", false},
        {"Bar[step=s11]", false}, // exact case
        {"Bar[step^=S1]", true},
        {"Bar[step^=S11]", true},
        {"Bar[step^=S111]", false},
        {"Bar[step$=S]", false},
        {"Bar[step$=S11]", true},
        {"Bar[step*=S]", true},
        {"Bar[step*=x]", false},
        {"Bar[step^=S][step$=S11]", true},
        {"Bar[step^=S][step$=S2]", false},
        {"Bar[step!=S1]", true},
        {"Bar[step!=S11]", false},
        {"Bar[missing=x]", false},
        {"Bar[missing!=x]", false},
        {"Bar[missing^=x]", false},
        {"Bar[hasFocus=true]", true},
        {"Bar[isHorizontal=false]", true},
        {"Bar[isHorizontal=no]", true},
        {"Bar[isHorizontal=true]", false},
        {"Bar[isHorizontal=yes]", false},
        {"Bar[isHorizontal^=whatever]", true}, // booleans ignore the operator...
        {"Bar[isHorizontal!=true]", true},     // ...except "!=", which negates
        {"Bar[isHorizontal!=false]", false},
        {"Bar[flag=no]", true},
        {"Bar[getClass=Bar]", true},
        {"Bar[getStyle=Design]", true},
        {"Bar[getId=wheel]", true},
        {"Bar[getId=other]", false},
    };
    for (const tMatchCase& c : cases) {
        // Each selector is compiled alone with the property w. A match shows as "1 none", the
        // value with no unit.
        StyleSet set = compile(std::string(c.selector) + " { w: 1; }");
        EXPECT_EQ(read(set, e, "w") == "1 none", c.matches) << c.selector;
    }
    // An element that reports no orientation does not match isHorizontal=false, so an absent value
    // is not treated as false.
    FakeElement noOrientation("Label");
    EXPECT_EQ(read(compile("Label[isHorizontal=false] { w: 1; }"), noOrientation, "w"), "(none)");
}

// Builds the tree A#root > M > B, plus a second B placed directly under A. "::" requires a direct
// parent and a blank allows any ancestor.
TEST(SelectorMatching, TypesClassesIdsAndAncestors) {
    FakeElement a("A", "", "root");
    FakeElement middle("M", "", "", &a);
    FakeElement b("B", "", "", &middle);
    FakeElement direct("B", "", "", &a);
    FakeElement tree("tree<Bar>", "Design");
    FakeElement barX("BarX");
    // "tree" matches the type "tree<Bar>" but "tre" does not, and "Bar" does not match "BarX", so
    // type names are not matched by prefix. "M A B" fails because ancestors must appear in the
    // written order, and "B B" fails because b has no B above it.
    const struct {
        const char* selector;
        const FakeElement* element;
        bool matches;
    } cases[] = {
        {"* { w: 1; }", &barX, true},
        {"tree.Design { w: 1; }", &tree, true},
        {"tree<Bar>.Design { w: 1; }", &tree, true},
        {"tree<Label> { w: 1; }", &tree, false},
        {"tre { w: 1; }", &tree, false},
        {"Bar { w: 1; }", &barX, false},
        {"A::B { w: 1; }", &direct, true},
        {"A::B { w: 1; }", &b, false},
        {"A B { w: 1; }", &b, true},
        {"A#root M::B { w: 1; }", &b, true},
        {"A#other B { w: 1; }", &b, false},
        {"M A B { w: 1; }", &b, false},
        {"B B { w: 1; }", &b, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read(compile(c.selector), *c.element, "w") == "1 none", c.matches) << c.selector;
}

TEST(Specificity, IsComputedPerSelector) {
    // The expected values show the weights: an id counts 0x1000000, a class 0x10000, a state 256,
    // an attribute 0x10 and a type 1. For example, "Button#a[hasFocus=true]" is 0x1000000 + 0x10 +
    // 1 = 0x1000011. "tree<Bar>.Design::Bar#widgets Button" has one id, one class and three types,
    // which gives 0x1010003.
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"*", 0},
        {"Bar", 1},
        {"Bar#x Label", 0x1000002},
        {"Label.c", 0x10001},
        {"*:over", 256},
        {"Button:selected:over", 513},
        {"Button#a[hasFocus=true]", 0x1000011},
        {"tree<Bar>.Design::Bar#widgets Button", 0x1010003},
    };
    for (const auto& [text, expected] : cases) {
        StyleParser2 parser;
        parser.processString(std::string(text) + " { w: 1; }");
        // Each text must yield exactly one rule, and only its first selector is measured.
        ASSERT_EQ(parser.styles().size(), 1u) << text;
        EXPECT_EQ(CompiledSelector(parser.styles()[0].selectors[0]).specificity(), expected)
            << text;
    }
}

TEST(Specificity, OrdersCandidatesAndEqualOnesKeepTheirOrder) {
    // For w, the id in "Bar#x Label" (0x1000002) outweighs "Label.c" (0x10001), so 2 wins. For c,
    // a hovered bar prefers "*:over" (256) over "Bar" (1).
    StyleSet set = compile("Label.c { w: 1; }\n"
                           "Bar#x Label { w: 2; }\n"
                           "Bar { c: 1; }\n"
                           "*:over { c: 2; }\n"
                           "Label, * { o: 1; o: 2; }\n"
                           "Label { o: 3; }\n");
    FakeElement bar("Bar", "", "x");
    FakeElement label("Label", "c", "", &bar);
    EXPECT_EQ(read(set, label, "w"), "2 none");
    bar.states[StateOver] = true;
    EXPECT_EQ(read(set, bar, "c"), "2 none");
    // The Label candidates (specificity 1) rank above the universal ones (0). Among equals the
    // earlier declaration is found first, so o reads 1, not 3.
    EXPECT_EQ(read(set, label, "o"), "1 none");
    // For "o": Label=1, Label=2, Label=3 (specificity 1), then *=1, *=2.
    std::vector<std::string> order;
    // candidates gives the resolution order itself. The universal selector contributes no type
    // name, so its entries start with "=".
    for (const CandidatePtr& c : set.candidates(Name("o")))
        order.push_back(c->selector->subject().typeKey.str() + "=" + valueText(c->value));
    EXPECT_EQ(order, (std::vector<std::string>{"Label=1 none", "Label=2 none", "Label=3 none",
                                               "=1 none", "=2 none"}));
}

TEST(States, AreTestedWhenTheValueIsReadAndCanBeForced) {
    StyleSet set =
        compile("Button { i: 0; }\nButton:selected { i: 1; }\nButton:!enabled { i: 6; }\n");
    FakeElement button("Button");
    PropertyList list = set.buildList(button, Name("i"));
    EXPECT_EQ(valueText(*list.find(button)), "0 none");
    // The same list is reused after a state change, because find tests states on each call.
    button.states[StateSelected] = true; // no rebuild needed
    EXPECT_EQ(valueText(*list.find(button)), "1 none");
    // A forced state overrides the element's own state. Forcing selected to false hides the
    // selected rule again even though the state is still set.
    button.forced.force("selected", false);
    EXPECT_EQ(valueText(*list.find(button)), "0 none");
    button.forced.force("enabled", false);
    EXPECT_EQ(valueText(*list.find(button)), "6 none");
    // force rejects a state name it does not know and returns false.
    EXPECT_FALSE(button.forced.force("hovering", true));
}

TEST(Cache, IsKeyedByWidgetKeyButAttributesAndAncestorsAreTestedPerWidget) {
    // With its step attribute, the second Bar matches "Bar[step=S2]" (0x11), which outweighs "A
    // Bar" (2). Clearing its attributes leaves only the ancestor rule.
    StyleSet set = compile("Bar[step=S1] { i: 1; }\nBar[step=S2] { i: 2; }\nA Bar { i: 3; }\n");
    FakeElement a("A");
    FakeElement first("Bar");
    FakeElement second("Bar", "", "", &a);
    first.set("step", u"S1");
    second.set("step", u"S2");
    EXPECT_EQ(read(set, first, "i"), "1 none");
    EXPECT_EQ(read(set, second, "i"), "2 none");
    // Both Bars share one cache entry, yet each got its own value. This shows the cached list is
    // keyed by the widget key while attributes and ancestors are rechecked per element.
    EXPECT_EQ(set.cacheSize(), 1u);
    second.attributes.clear();
    EXPECT_EQ(read(set, second, "i"), "3 none");
}

TEST(Palette, ANonZeroNumberTakesTheColourFromThePaletteSource) {
    // A palette number of 2 makes readColor take palette2-color0 from the root element, which is
    // passed as the palette source. A palette number of 0 keeps the plain colour, and 3 names an
    // entry the root lacks, so the plain colour stays as well.
    StyleSet set = compile("Root { palette2-color0: #102030; }\n"
                           "Label { background-color: #FFFFFF; }\n"
                           "Label.p { background-color-palette: 2; }\n"
                           "Label.q { background-color-palette: 3; }\n"
                           "Label.z { background-color-palette: 0; }\n");
    FakeElement root("Root");
    // Each call builds a fresh label under root, with the given class, and resolves its colour.
    auto colour = [&](const char* cls) {
        FakeElement label("Label", cls, "", &root);
        return readColor(label, set.buildList(label, Name("background-color")),
                         set.buildList(label, Name("background-color-palette")), 0, set, &root, 0);
    };
    EXPECT_EQ(colour(""), 0xFFFFFFFFu);
    EXPECT_EQ(colour("z"), 0xFFFFFFFFu);
    EXPECT_EQ(colour("p"), 0xFF102030u);
    EXPECT_EQ(colour("q"), 0xFFFFFFFFu); // no palette3-color0: the plain colour
}

class UpdaterStylesheetResolution : public ::testing::Test {
protected:
    // Parses the stylesheet file from the source tree. ASSERT_TRUE ends SetUp early if that fails,
    // and setRules replaces the set's default rules with the loaded ones.
    void SetUp() override {
        StyleParser2 parser;
        ASSERT_TRUE(parser.parseFile(
            TestSupport::sourceFile("resources/stylesheets/FirmwareUpdaterStyles.txt")));
        set_.setRules(parser.takeStyles());
    }
    StyleSet set_;
    // The button is identified only by its id; it has no class.
    FakeElement button_{"Button", "", "FirmwareUpdaterButtonAction"};
};

TEST_F(UpdaterStylesheetResolution, ButtonStatesPickTheirAnimationFrame) {
    // With no state set, no rule gives this button a frame.
    EXPECT_EQ(read(set_, button_, "animation-index"), "(none)");
    button_.states[StateOver] = true;
    EXPECT_EQ(read(set_, button_, "animation-index"), "4 none");
    button_.states[StateSelected] = true;
    EXPECT_EQ(read(set_, button_, "animation-index"), "5 none");
    button_.states[StateSelected] = false;
    button_.states[StateEnabled] = false;
    EXPECT_EQ(read(set_, button_, "animation-index"), "4 none"); // ":over" comes first in the file
    button_.states[StateOver] = false;
    EXPECT_EQ(read(set_, button_, "animation-index"), "6 none");
    EXPECT_EQ(read(set_, button_, "foreground-color"), "#FFB6C3CB color");
}

TEST_F(UpdaterStylesheetResolution, FocusAttributeTakesTheFocusPicture) {
    EXPECT_EQ(read(set_, button_, "image"), "\"button_forward_FU.png\" url");
    button_.set("hasFocus", u"true");
    EXPECT_EQ(read(set_, button_, "image"), "\"button_forward_focus_FU.png\" url");
}

// Each step value S0 to S11 selects the animation frame of the same number.
TEST_F(UpdaterStylesheetResolution, BusyWheelStepsAndPanelsByAttribute) {
    FakeElement wheel("Bar", "", "FirmwareUpdaterSpinningProgressWheel");
    for (int step = 0; step < 12; ++step) {
        wheel.set("step", (u"S" + GP::toString(step)).c_str());
        EXPECT_EQ(read(set_, wheel, "animation-index"), std::to_string(step) + " none");
    }
    FakeElement body("Bar", "", "FirmwareUpdaterBodyPanel");
    EXPECT_EQ(read(set_, body, "background-color"), "#FFF2F2F2 color");
    EXPECT_EQ(read(set_, body, "width"), "609 px");
    FakeElement other("Bar");
    EXPECT_EQ(read(set_, other, "background-color"),
              "(none)"); // the loaded rules replaced the defaults
}

} // namespace
} // namespace VWL
