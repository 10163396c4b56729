// The stylesheet grammar. This is the only file that includes Spirit.
#include "vwl/src/StyleGrammar.h"

#include "vwl/src/StyleParser2.h"

#include <boost/phoenix/bind/bind_member_function.hpp>
#include <boost/phoenix/core.hpp>
#include <boost/phoenix/function.hpp>
#include <boost/phoenix/operator.hpp>
#include <boost/spirit/include/qi.hpp>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace VWL {

namespace qi = boost::spirit::qi;
namespace phx = boost::phoenix;
namespace enc = boost::spirit::standard;

using Iterator = const char*;

namespace {

// Descriptions of expected elements that read better than their names.
std::string describe(const boost::spirit::info& what) {
    // For literal characters and strings, the literal text is used instead of the tag, so the
    // table can map an expected "{" or "}".
    std::string name = what.tag;
    if (what.tag == "literal-char" || what.tag == "literal-string") {
        if (const auto* text = boost::get<boost::spirit::utf8_string>(&what.value))
            name = *text;
    }
    // Names that are not in the table are returned unchanged; an expected Identifier reads
    // "Identifier".
    static const std::map<std::string, std::string> table = {
        {"eoi", "statement, whitespace or eoi"},
        {"{", "selector relation operator or {"},
        {"}", "} or ;"},
        {"symbols", "keyword"},
        {"ConstIdentifier", "const identifier"},
        {"Value", "value declaration"},
        {"Attribute", "attribute declaration"},
        {"QuotedString", "string"},
    };
    auto it = table.find(name);
    return it == table.end() ? name : it->second;
}

} // namespace

// The records under construction and the actions of the rules.
struct tGrammarState {
    // The owner receives finished styles, constant definitions and lookups, imports, and error
    // reports.
    StyleParser2& owner;
    std::string bufferName;
    // The line number, 1-based, is raised once for each line end. It goes into error messages,
    // constant lookups and imports.
    int line = 1;
    // It follows line only while no selector has been collected. After that it stays put, so every
    // selector of one style records the same line.
    int styleStartLine = 1;
    // This is the end of the furthest line end counted so far.
    Iterator countedUpTo = nullptr; // line ends before this position are counted

    // Results are built at nested levels. simple collects the parts of one simple selector.
    // selector is the chain of simple selectors joined by relations. selectors is the comma list.
    // endStyle joins selectors and declarations into one style.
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
    // It is set before each state name is read; a '!' sets it to false.
    bool stateExpected = true;
    double number = 0;
    // This flag chooses between an integer and a real value in makeNumeric.
    bool numberIsInteger = false;
    std::int32_t integer = 0;
    // UnitSuffix sets it to 0 with no suffix, 1 for px and 2 for %, and makeNumeric casts it to
    // Property::eUnit.
    int unit = 0;

    tGrammarState(StyleParser2& o, std::string name) : owner(o), bufferName(std::move(name)) {}

    // A line end is counted once however often backtracking reads it again;
    // `end` is past the whole line end, so the "\n" of a counted "\r\n" is not
    // counted again when the error recovery steps over it.
    void countLineEnd(Iterator at, Iterator end) {
        // A position before countedUpTo was counted already. Example: a "\r\n" at 10 and 11 is
        // counted once, countedUpTo becomes 12, and a later read of the '\n' at 11 is ignored.
        if (countedUpTo && at < countedUpTo)
            return;
        countedUpTo = end;
        ++line;
        // This keeps the line a style starts on in step until its first selector exists.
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
        // Only a simple selector that is not empty is kept. simple is reset either way, so the
        // next one starts blank.
        if (!simple.isEmpty())
            selector.push_back(std::move(simple));
        simple = {};
    }
    void endSelector() {
        // Each selector carries the buffer name and the style's start line.
        if (!selector.empty())
            selectors.push_back({std::move(selector), bufferName, styleStartLine});
        selector.clear();
    }
    void setDeclarationName(const std::string& s) { declarationName = s; }
    void setDeclarationValue() { declarationValue = value; }
    void endDeclaration() {
        // A declaration whose name is empty is not stored. Both fields are reset either way.
        if (!declarationName.empty())
            declarations.push_back({Name(declarationName), std::move(declarationValue)});
        declarationName.clear();
        declarationValue = {};
    }
    void endStyle() {
        // A style goes to the owner only with at least one selector and one declaration, so "A {}"
        // is dropped. The buffers are cleared in every case.
        if (!selectors.empty() && !declarations.empty())
            owner.addStyle({std::move(selectors), std::move(declarations)});
        selectors.clear();
        declarations.clear();
    }
    // A rule whose block failed is dropped whole rather than joining the next one.
    void discardStyle() {
        // Every partial record is cleared, so no half-read selector or declaration leaks into the
        // next style.
        simple = {};
        selector.clear();
        selectors.clear();
        declarations.clear();
        declarationName.clear();
        declarationValue = {};
    }

    // The comma operator performs all three assignments; the integer is kept exactly, apart from
    // the double copy.
    void setInteger(std::int32_t i) { number = i, integer = i, numberIsInteger = true; }
    void setFloat(float f) { number = f, numberIsInteger = false; }
    void setUnit(int u) { unit = u; }
    void makeNumeric() {
        auto u = static_cast<Property::eUnit>(unit);
        // The value is an integer only when IntegerValue matched. Otherwise it is a real value
        // with the same unit.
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
    void endColor() {
        std::uint32_t argb = 0;
        // rgb needs exactly 3 components and rgba exactly 4, and the fourth is the alpha. Each
        // component keeps only its low 8 bits, so 300 becomes 44.
        if (!colorHasAlpha && components.size() == 3) {
            argb = 0xFF000000u;
        } else if (colorHasAlpha && components.size() == 4) {
            argb = (components[3] & 0xFFu) << 24;
        } else {
            // A wrong component count is reported and gives the color 0.
            owner.reportError(line, "PARSER ERROR at line " + std::to_string(line) +
                                        ": invalid color declaration");
            value = tPropertyValue::color(0);
            return;
        }
        // Example: rgba(255, 128, 0, 64) gives 0x40000000 plus 0xFF8000, which is 0x40FF8000.
        argb += ((components[0] & 0xFFu) << 16) + ((components[1] & 0xFFu) << 8) +
                (components[2] & 0xFFu);
        value = tPropertyValue::color(argb);
    }
    void makeHexColor(unsigned n) {
        // Only the low 24 bits are kept and the alpha is forced to full, so #12345678 gives
        // 0xFF345678.
        value = tPropertyValue::color(0xFF000000u + (n & 0x00FFFFFFu));
    }
    // The owner resolves the constant; the line is passed along for its error reports.
    void makeConstant(const std::string& name) { value = owner.constant(name, line); }
    void setConstantName(const std::string& s) { constantName = s; }
    void defineConstant() { owner.defineConstant(constantName, value, line); }
    void import(const std::string& name) { owner.importStylesheet(name, line); }

    // Reports a syntax error and skips to the rule's stop character, counting
    // line ends and stepping over comments on the way.
    void recover(Iterator& first, Iterator last, Iterator where, const boost::spirit::info& what,
                 char stop, bool after, bool dropStyle) {
        // The error is reported at the current line, with the expected element described by
        // describe().
        owner.reportError(line, "PARSER ERROR at line " + std::to_string(line) + ": Expecting " +
                                    describe(what));
        Iterator p = where;
        while (p != last) {
            // A line comment is skipped up to its '\n' without reading it, so a '\n' stop still
            // ends the recovery there.
            if (*p == '/' && p + 1 != last && p[1] == '/') {
                while (p != last && *p != '\n')
                    ++p;
                continue; // the "\n" itself is read below, where it may be the stop
            }
            // A block comment is skipped whole, and its line ends are counted. An unterminated one
            // runs to the end of the input.
            if (*p == '/' && p + 1 != last && p[1] == '*') {
                p += 2;
                while (p != last && !(*p == '*' && p + 1 != last && p[1] == '/')) {
                    if (*p == '\n')
                        countLineEnd(p, p + 1);
                    ++p;
                }
                p = (p == last) ? last : p + 2;
                continue;
            }
            if (*p == '\n')
                countLineEnd(p, p + 1);
            // Only a stop character outside comments counts. `after` decides whether parsing
            // resumes past it or on it.
            if (*p == stop) {
                if (after)
                    ++p;
                break;
            }
            ++p;
        }
        // Parsing resumes at first. With accept the failed rule counts as matched, and with retry
        // the rule is parsed again from here.
        first = p;
        if (dropStyle)
            discardStyle();
    }
};

namespace {

// This adapts recover to a Phoenix function so the error handlers below can call it with the
// handler's arguments.
struct tRecover {
    using result_type = void;
    tGrammarState* state;
    void operator()(Iterator& first, const Iterator& last, const Iterator& where,
                    const boost::spirit::info& what, char stop, bool after, bool dropStyle) const {
        state->recover(first, last, where, what, stop, after, dropStyle);
    }
};

struct tAttrOperators : qi::symbols<char, int> {
    tAttrOperators() {
        add("=", AttibuteSelector::Equals)("^=", AttibuteSelector::StartsWith)(
            "$=", AttibuteSelector::EndsWith)("*=", AttibuteSelector::Contains)(
            "!=", AttibuteSelector::NotEquals);
    }
};

} // namespace

// The grammar starts at Stylesheet. Every semantic action is bound by reference to the one
// tGrammarState s, so the state is shared by all rules and lasts for the whole parse.
struct StyleGrammar::tImpl : qi::grammar<Iterator> {
    using Rule = qi::rule<Iterator>;
    using TextRule = qi::rule<Iterator, std::string()>;

    tGrammarState s;
    tAttrOperators attrOperators;
    phx::function<tRecover> recover;

    Rule EOL, AnyButEol, LineComment, BlockComment, QuietBlockComment, WS, QuietWS, Comma,
        Semicolon, LeftParen, RightParen;
    TextRule Identifier, ConstIdentifier, QuotedString, TypeName, TypeArgument;
    qi::rule<Iterator, std::string(char)> String;
    Rule TypeSelector, StyleSelector, ElementSelector, Attribute, AttributeSelector, StateName,
        StateSelector, SimpleSelector, ExplicitRelation, DescendantRelation, SelectorRelations,
        Selector, Selectors;
    Rule UnitSuffix, QuietUnitSuffix, IntegerValue, Number, NumericProperty, BoolProperty,
        URLProperty, ColorComponents, RgbColor, RgbaColor, HexColor, Color, ColorProperty,
        ConstantProperty, StringProperty, Property;
    TextRule URL;
    Rule Declaration, Properties, Style, ConstantBody, Constant, Import, ATDeclaration, Statement,
        Stylesheet;

    tImpl(StyleParser2& owner, std::string name)
        : tImpl::base_type(Stylesheet, "StyleGrammar"), s(owner, std::move(name)),
          recover(tRecover{&s}) {
        using enc::char_;
        using phx::ref;
        using qi::_1;
        using qi::_r1;
        using qi::eoi;
        using qi::eps;
        using qi::lit;
        using qi::raw;
        auto& st = s;

        // Lexical rules.
        EOL = raw[lit("\r\n") | '\r' | '\n'][phx::bind(&tGrammarState::onEol, ref(st), _1)];
        // This is any character except a line end; it is used inside comments.
        AnyButEol = char_ - '\r' - '\n';
        LineComment = lit("//") >> *AnyButEol;
        // BlockComment counts its line ends through EOL.
        BlockComment = lit("/*") >> *((AnyButEol - lit("*/")) | EOL) >> lit("*/");
        // QuietBlockComment matches the same text with no actions.
        QuietBlockComment = lit("/*") >> *(char_ - lit("*/")) >> lit("*/");
        WS = +(char_(' ') | char_('\t') | EOL | LineComment | BlockComment);
        // QuietWS matches the same text as WS but runs no actions. The lookaheads that use it
        // leave line counting to the rule that really consumes the text.
        QuietWS = +(char_(' ') | char_('\t') | LineComment | QuietBlockComment | char_('\r') |
                    char_('\n'));
        Comma = lit(',') >> -WS;
        Semicolon = lit(';') >> -WS;
        LeftParen = lit('(') >> -WS;
        RightParen = -WS >> lit(')');
        Identifier =
            raw[(char_('_') | char_('a', 'z') | char_('A', 'Z')) >>
                *(char_('a', 'z') | char_('A', 'Z') | char_('0', '9') | char_('_') | char_('-'))];
        // The expectation operator makes a '$' without an identifier a syntax error instead of a
        // backtrack.
        ConstIdentifier = lit('$') > Identifier;
        // The quote character is the parameter. A string ends at that quote or at a line end, so
        // 'it"s' is valid and a string cannot span lines.
        String = raw[*(char_ - char_(_r1) - '\r' - '\n')];
        QuotedString = (lit('"') > String(phx::val('"')) > lit('"')) |
                       (lit('\'') > String(phx::val('\'')) > lit('\''));

        // Selectors.
        TypeName = qi::string("*") | Identifier;
        // Example: "tree<Bar>" sets the type "tree" and the argument "Bar".
        TypeArgument = lit('<') > -WS > Identifier > -WS > lit('>');
        TypeSelector = TypeName[phx::bind(&tGrammarState::setType, ref(st), _1)] >>
                       -TypeArgument[phx::bind(&tGrammarState::setTypeArgument, ref(st), _1)];
        StyleSelector =
            lit('.') > Identifier[phx::bind(&tGrammarState::setStyleClass, ref(st), _1)];
        ElementSelector =
            lit('#') > Identifier[phx::bind(&tGrammarState::setElementId, ref(st), _1)];
        Attribute = Identifier[phx::bind(&tGrammarState::setAttributeName, ref(st), _1)] >
                    attrOperators[phx::bind(&tGrammarState::setAttributeRule, ref(st), _1)] >
                    Identifier[phx::bind(&tGrammarState::setAttributeValue, ref(st), _1)];
        AttributeSelector = lit('[') > -WS > Attribute > -WS > lit(']');
        // The eps branch sets the flag to true before each name that has no '!', so a ":!X"
        // earlier in the selector does not carry over.
        StateName = (lit('!')[phx::bind(&tGrammarState::setStateExpected, ref(st), false)] |
                     eps[phx::bind(&tGrammarState::setStateExpected, ref(st), true)]) >
                    Identifier[phx::bind(&tGrammarState::appendState, ref(st), _1)];
        // A single ':' begins a state; "::" is left for ExplicitRelation.
        StateSelector = (!lit("::") >> lit(':')) > StateName;
        SimpleSelector = TypeSelector >> -StyleSelector >> -ElementSelector >>
                         *AttributeSelector[phx::bind(&tGrammarState::appendAttribute, ref(st))] >>
                         *StateSelector;
        // The lookahead makes sure whitespace is consumed, and its line ends counted, only when a
        // "::" follows.
        ExplicitRelation = &(-QuietWS >> lit("::")) >> -WS >> lit("::") >> -WS;
        // Whitespace means a descendant only if no ',' or '{' follows it. So "A B {" has two
        // simple selectors and "A {" has one.
        DescendantRelation = !(QuietWS >> (lit(',') | lit('{'))) >> WS;
        SelectorRelations =
            ExplicitRelation[phx::bind(&tGrammarState::setRelation, ref(st), true)] |
            DescendantRelation[phx::bind(&tGrammarState::setRelation, ref(st), false)];
        // endSimpleSelector resets simple before the relation's action runs. So directParent is
        // stored on the simple selector to the right of the relation.
        Selector = (SimpleSelector[phx::bind(&tGrammarState::endSimpleSelector, ref(st))] %
                    SelectorRelations) >>
                   -WS;
        Selectors = Selector[phx::bind(&tGrammarState::endSelector, ref(st))] % Comma;

        // Values.
        UnitSuffix = lit("px")[phx::bind(&tGrammarState::setUnit, ref(st), 1)] |
                     lit('%')[phx::bind(&tGrammarState::setUnit, ref(st), 2)] |
                     eps[phx::bind(&tGrammarState::setUnit, ref(st), 0)];
        QuietUnitSuffix = -(lit("px") | lit('%'));
        // The integer branch is taken only when the number, with an optional unit, ends the value
        // before ';' or '}'. "10px;" is an integer, while "0.5;" fails the lookahead at '.' and
        // goes to float_.
        IntegerValue =
            &(qi::int_ >> -QuietWS >> QuietUnitSuffix >> -QuietWS >> (lit(';') | lit('}'))) >>
            qi::int_[phx::bind(&tGrammarState::setInteger, ref(st), _1)];
        Number = IntegerValue | qi::float_[phx::bind(&tGrammarState::setFloat, ref(st), _1)];
        NumericProperty =
            (Number >> -WS >> UnitSuffix)[phx::bind(&tGrammarState::makeNumeric, ref(st))];
        BoolProperty = lit("true")[phx::bind(&tGrammarState::makeBool, ref(st), true)] |
                       lit("false")[phx::bind(&tGrammarState::makeBool, ref(st), false)];
        // "url" is matched in any case. After it, the parentheses and a quoted string are
        // required.
        URL = qi::no_case[lit("url")] > -WS > LeftParen > QuotedString > RightParen;
        URLProperty = URL[phx::bind(&tGrammarState::makeUrl, ref(st), _1)];
        ColorComponents =
            (qi::uint_[phx::bind(&tGrammarState::addComponent, ref(st), _1)] >> -WS) % Comma;
        // RgbaColor must be tried before RgbColor. Otherwise "rgb" would match the start of
        // "rgba(" and the expected '(' would fail with an error instead of a backtrack.
        RgbaColor = qi::no_case[lit("rgba")][phx::bind(&tGrammarState::startColor, ref(st), true)] >
                    -WS > LeftParen > ColorComponents > RightParen;
        RgbColor = qi::no_case[lit("rgb")][phx::bind(&tGrammarState::startColor, ref(st), false)] >
                   -WS > LeftParen > ColorComponents > RightParen;
        // This is '#' followed by hex digits; makeHexColor keeps the low 24 bits.
        HexColor = lit('#') > qi::hex[phx::bind(&tGrammarState::makeHexColor, ref(st), _1)];
        Color = RgbaColor[phx::bind(&tGrammarState::endColor, ref(st))] |
                RgbColor[phx::bind(&tGrammarState::endColor, ref(st))] | HexColor;
        ColorProperty = Color;
        ConstantProperty = ConstIdentifier[phx::bind(&tGrammarState::makeConstant, ref(st), _1)];
        StringProperty = Identifier[phx::bind(&tGrammarState::makeWord, ref(st), _1)];
        // BoolProperty comes before StringProperty so that true and false become booleans. Any
        // other identifier falls through to a plain word.
        Property = NumericProperty | BoolProperty | URLProperty | ColorProperty | ConstantProperty |
                   StringProperty;

        // Statements.
        Declaration = Identifier[phx::bind(&tGrammarState::setDeclarationName, ref(st), _1)] > -WS >
                      lit(':') > -WS >
                      (Property[phx::bind(&tGrammarState::setDeclarationValue, ref(st))] >> -WS);
        // The declarations are separated by ';'; each one is stored by endDeclaration.
        Properties = Declaration[phx::bind(&tGrammarState::endDeclaration, ref(st))] % Semicolon;
        // The block may be empty, and a trailing ';' is allowed.
        Style = Selectors > -WS > lit('{') > -WS > -Properties > -lit(';') > -WS > lit('}');
        // This reads a constant name and then its value, as in "$name 4".
        ConstantBody = ConstIdentifier[phx::bind(&tGrammarState::setConstantName, ref(st), _1)] >
                       WS > Property;
        Constant =
            lit("@define") > WS > ConstantBody[phx::bind(&tGrammarState::defineConstant, ref(st))];
        Import = lit("@import") > WS > QuotedString[phx::bind(&tGrammarState::import, ref(st), _1)];
        // Both @define and @import must end with ';'.
        ATDeclaration = (Constant | Import) > -WS > lit(';');
        // endStyle runs only after a whole style has matched.
        Statement = Style[phx::bind(&tGrammarState::endStyle, ref(st))] | ATDeclaration;
        // The stylesheet is any mix of statements and whitespace, and it must reach the end of the
        // input.
        Stylesheet = *(Statement | WS) > eoi;

        // Error recovery: the innermost of these rules catches a syntax error.
        using qi::_2;
        using qi::_3;
        using qi::_4;
        // A bad attribute selector is skipped past its ']', and the simple selector goes on.
        qi::on_error<qi::accept>(AttributeSelector, recover(_1, _2, _3, _4, ']', true, false));
        // A bad selector is skipped past the line end and treated as matched.
        qi::on_error<qi::accept>(Selector, recover(_1, _2, _3, _4, '\n', true, false));
        // A bad declaration is skipped up to the '}', which is left for Style to close the block.
        qi::on_error<qi::accept>(Declaration, recover(_1, _2, _3, _4, '}', false, false));
        // A bad style is skipped past its '}', and its partial records are dropped. Then Style is
        // tried again from there.
        qi::on_error<qi::retry>(Style, recover(_1, _2, _3, _4, '}', true, true));
        // Any other error skips past the next line end and starts the Stylesheet rule again.
        // Styles handed to the owner earlier stay added.
        qi::on_error<qi::retry>(Stylesheet, recover(_1, _2, _3, _4, '\n', true, false));

        // These names are what describe() receives for an expected rule. Table entries replace
        // some of them, so QuotedString reads "string".
        EOL.name("EOL");
        WS.name("WS");
        Semicolon.name(";");
        LeftParen.name("(");
        RightParen.name(")");
        Identifier.name("Identifier");
        ConstIdentifier.name("ConstIdentifier");
        String.name("String");
        QuotedString.name("QuotedString");
        Attribute.name("Attribute");
        TypeSelector.name("TypeSelector");
        StyleSelector.name("StyleSelector");
        ElementSelector.name("ElementSelector");
        AttributeSelector.name("AttributeSelector");
        StateSelector.name("StateSelector");
        SimpleSelector.name("SimpleSelector");
        SelectorRelations.name("SelectorRelations");
        URL.name("URL");
        HexColor.name("HexColor");
        Color.name("Color");
        NumericProperty.name("NumericProperty");
        BoolProperty.name("BoolProperty");
        URLProperty.name("URLProperty");
        ColorProperty.name("ColorProperty");
        ConstantProperty.name("ConstantProperty");
        StringProperty.name("StringProperty");
        Property.name("Property");
        Constant.name("Constant");
        Import.name("Import");
        Selector.name("Selector");
        Declaration.name("Declaration");
        Selectors.name("Selectors");
        Properties.name("Properties");
        ATDeclaration.name("ATDeclaration");
        Style.name("Style");
        Statement.name("Statement");
        Stylesheet.name("Stylesheet");
    }
};

StyleGrammar::StyleGrammar(StyleParser2& owner, std::string bufferName)
    : impl_(std::make_unique<tImpl>(owner, std::move(bufferName))) {}

StyleGrammar::~StyleGrammar() = default;

// The result is true only when the grammar matched and consumed every byte. Errors handled by
// recovery are reported through the owner, so true can still follow reported errors.
bool StyleGrammar::parse(const char* begin, const char* end) {
    const char* position = begin;
    bool ok = qi::parse(position, end, *impl_);
    return ok && position == end;
}

// After a parse this is the line number the counting reached.
int StyleGrammar::line() const {
    return impl_->s.line;
}

} // namespace VWL
