// The stylesheet grammar. This is the only file that includes Spirit.
#include "vwl/src/style/StyleGrammar.h"

#include "vwl/src/style/StyleGrammarActions.h"
#include "vwl/src/style/StyleParser2.h"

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
    // what.tag holds the name of the expected rule or parser. For a literal, the expected text is
    // used instead, so a missing '{' looks up "{" in the table below.
    std::string name = what.tag;
    if (what.tag == "literal-char" || what.tag == "literal-string") {
        if (const auto* text = boost::get<boost::spirit::utf8_string>(&what.value))
            name = *text;
    }
    // Keys are rule names set in tImpl or literal texts. An expected QuotedString is reported as
    // "string", for example, and a name not listed is reported as it stands.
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

namespace {

// Phoenix function object for the on_error handlers; result_type tells Phoenix that the call
// returns nothing. Each call passes the failure's range, its position and the described expected
// element to StyleGrammarActions::recover, together with the handler's stop character and flags.
struct tRecover {
    using result_type = void;
    StyleGrammarActions* state;
    // first is taken by reference, as on_error passes it, so a change made by recover decides
    // where a retried rule starts again.
    void operator()(Iterator& first, const Iterator& last, const Iterator& where,
                    const boost::spirit::info& what, char stop, bool after, bool dropStyle) const {
        state->recover(first, last, where, describe(what), stop, after, dropStyle);
    }
};

// Maps each attribute operator's text to its AttibuteSelector rule, which the Attribute rule hands
// to setAttributeRule; qi::symbols takes the longest match.
struct tAttrOperators : qi::symbols<char, int> {
    tAttrOperators() {
        add("=", AttibuteSelector::Equals)("^=", AttibuteSelector::StartsWith)(
            "$=", AttibuteSelector::EndsWith)("*=", AttibuteSelector::Contains)(
            "!=", AttibuteSelector::NotEquals);
    }
};

} // namespace

// Holds every rule together with the actions object they write into. The rules refer to one
// another and to s by reference, so the object is built once on the heap and never moved.
struct StyleGrammar::tImpl : qi::grammar<Iterator> {
    using Rule = qi::rule<Iterator>;
    using TextRule = qi::rule<Iterator, std::string()>;

    // The parse state that every semantic action updates and that line() reads.
    StyleGrammarActions s;
    tAttrOperators attrOperators;
    // Wraps tRecover with the address of s, for use in the on_error handlers.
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

    // Stylesheet is named as the start rule before it is defined. The grammar keeps only a
    // reference to it, so defining it later in the body is enough.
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
        // Actions bind to st through phx::ref, so they change this object rather than a copy.
        auto& st = s;

        // Lexical rules.
        EOL = raw[lit("\r\n") | '\r' | '\n'][phx::bind(&StyleGrammarActions::onEol, ref(st), _1)];
        AnyButEol = char_ - '\r' - '\n';
        LineComment = lit("//") >> *AnyButEol;
        // Line breaks inside a block comment go through EOL, so onEol sees them just as it sees
        // breaks outside comments.
        BlockComment = lit("/*") >> *((AnyButEol - lit("*/")) | EOL) >> lit("*/");
        // The quiet forms run no semantic actions. The lookaheads below use them, so text a
        // lookahead scans is not reported to onEol before it is parsed for real.
        QuietBlockComment = lit("/*") >> *(char_ - lit("*/")) >> lit("*/");
        // WS always consumes at least one item; optional whitespace is written -WS.
        WS = +(char_(' ') | char_('\t') | EOL | LineComment | BlockComment);
        QuietWS = +(char_(' ') | char_('\t') | LineComment | QuietBlockComment | char_('\r') |
                    char_('\n'));
        // These punctuation rules take the whitespace after them (RightParen takes the whitespace
        // before it), so the rules that use them need not.
        Comma = lit(',') >> -WS;
        Semicolon = lit(';') >> -WS;
        LeftParen = lit('(') >> -WS;
        RightParen = -WS >> lit(')');
        // An identifier starts with a letter or underscore and may go on with letters, digits,
        // underscores and hyphens, as in top-margin_2. raw exposes the matched text as the
        // attribute.
        Identifier =
            raw[(char_('_') | char_('a', 'z') | char_('A', 'Z')) >>
                *(char_('a', 'z') | char_('A', 'Z') | char_('0', '9') | char_('_') | char_('-'))];
        // After '$' an identifier is required, so "$" alone is an expectation failure rather than
        // a plain mismatch.
        ConstIdentifier = lit('$') > Identifier;
        // Reads text up to the quote character passed as _r1, or up to the line end, so a string
        // cannot span lines.
        String = raw[*(char_ - char_(_r1) - '\r' - '\n')];
        // Once the opening quote matches, a closing quote of the same kind is expected, so an
        // unterminated string raises an error instead of being tried as something else.
        QuotedString = (lit('"') > String(phx::val('"')) > lit('"')) |
                       (lit('\'') > String(phx::val('\'')) > lit('\''));

        // Selectors.
        TypeName = qi::string("*") | Identifier;
        // A type argument as in tree<Bar>, with optional whitespace inside the angle brackets.
        TypeArgument = lit('<') > -WS > Identifier > -WS > lit('>');
        TypeSelector = TypeName[phx::bind(&StyleGrammarActions::setType, ref(st), _1)] >>
                       -TypeArgument[phx::bind(&StyleGrammarActions::setTypeArgument, ref(st), _1)];
        StyleSelector =
            lit('.') > Identifier[phx::bind(&StyleGrammarActions::setStyleClass, ref(st), _1)];
        ElementSelector =
            lit('#') > Identifier[phx::bind(&StyleGrammarActions::setElementId, ref(st), _1)];
        // Name, operator and value must all be present, and the value is an identifier rather than
        // a quoted string, as in [kind^=big].
        Attribute = Identifier[phx::bind(&StyleGrammarActions::setAttributeName, ref(st), _1)] >
                    attrOperators[phx::bind(&StyleGrammarActions::setAttributeRule, ref(st), _1)] >
                    Identifier[phx::bind(&StyleGrammarActions::setAttributeValue, ref(st), _1)];
        AttributeSelector = lit('[') > -WS > Attribute > -WS > lit(']');
        // setStateExpected runs before appendState, so the flag for "!over" or "over" is already
        // set when the state name is appended.
        StateName = (lit('!')[phx::bind(&StyleGrammarActions::setStateExpected, ref(st), false)] |
                     eps[phx::bind(&StyleGrammarActions::setStateExpected, ref(st), true)]) >
                    Identifier[phx::bind(&StyleGrammarActions::appendState, ref(st), _1)];
        // A single colon starts a state and a double colon is the explicit parent relation, so
        // "Bar:over" tests a state while "Bar::Item" names a child.
        StateSelector = (!lit("::") >> lit(':')) > StateName;
        // The parts must come in this order: type, class, id, attributes, states. appendAttribute
        // runs after each bracket.
        SimpleSelector =
            TypeSelector >> -StyleSelector >> -ElementSelector >>
            *AttributeSelector[phx::bind(&StyleGrammarActions::appendAttribute, ref(st))] >>
            *StateSelector;
        // The lookahead checks for "::" before WS is consumed, so onEol does not see line breaks
        // in whitespace that a failed alternative would give back.
        ExplicitRelation = &(-QuietWS >> lit("::")) >> -WS >> lit("::") >> -WS;
        // Whitespace counts as a descendant relation only when no ',' or '{' follows it. In "Bar
        // Item {", the space between Bar and Item relates them, while the space before '{' ends
        // the selector and is taken by Selector's trailing -WS.
        DescendantRelation = !(QuietWS >> (lit(',') | lit('{'))) >> WS;
        SelectorRelations =
            ExplicitRelation[phx::bind(&StyleGrammarActions::setRelation, ref(st), true)] |
            DescendantRelation[phx::bind(&StyleGrammarActions::setRelation, ref(st), false)];
        // endSimpleSelector follows each simple selector and setRelation fires between them, so
        // the relation is known before the next simple selector begins.
        Selector = (SimpleSelector[phx::bind(&StyleGrammarActions::endSimpleSelector, ref(st))] %
                    SelectorRelations) >>
                   -WS;
        // endSelector closes each comma-separated selector of a rule, so "A, B {" calls it twice.
        Selectors = Selector[phx::bind(&StyleGrammarActions::endSelector, ref(st))] % Comma;

        // Values.
        UnitSuffix = lit("px")[phx::bind(&StyleGrammarActions::setUnit, ref(st), 1)] |
                     lit('%')[phx::bind(&StyleGrammarActions::setUnit, ref(st), 2)] |
                     eps[phx::bind(&StyleGrammarActions::setUnit, ref(st), 0)];
        // Matches a unit without calling setUnit, for use inside IntegerValue's lookahead.
        QuietUnitSuffix = -(lit("px") | lit('%'));
        // An integer is taken only when it is the whole value, followed by an optional unit and
        // then ';' or '}'. So "12px;" yields the integer 12, while "1.5;" fails the lookahead at
        // '.' and Number falls back to qi::float_.
        IntegerValue =
            &(qi::int_ >> -QuietWS >> QuietUnitSuffix >> -QuietWS >> (lit(';') | lit('}'))) >>
            qi::int_[phx::bind(&StyleGrammarActions::setInteger, ref(st), _1)];
        Number = IntegerValue | qi::float_[phx::bind(&StyleGrammarActions::setFloat, ref(st), _1)];
        // UnitSuffix sets 1 for px, 2 for % and 0 for none, which are the Property::Pixels,
        // Percent and None values, before makeNumeric runs.
        NumericProperty =
            (Number >> -WS >> UnitSuffix)[phx::bind(&StyleGrammarActions::makeNumeric, ref(st))];
        // Tried before StringProperty in Property, so true and false become booleans rather than
        // words.
        BoolProperty = lit("true")[phx::bind(&StyleGrammarActions::makeBool, ref(st), true)] |
                       lit("false")[phx::bind(&StyleGrammarActions::makeBool, ref(st), false)];
        // The url keyword is matched in any case. After it, the parentheses and the quoted string
        // are required.
        URL = qi::no_case[lit("url")] > -WS > LeftParen > QuotedString > RightParen;
        URLProperty = URL[phx::bind(&StyleGrammarActions::makeUrl, ref(st), _1)];
        // Unsigned components separated by commas, each passed to addComponent; their count is not
        // checked here.
        ColorComponents =
            (qi::uint_[phx::bind(&StyleGrammarActions::addComponent, ref(st), _1)] >> -WS) % Comma;
        // startColor is told whether an alpha component follows.
        RgbaColor =
            qi::no_case[lit("rgba")][phx::bind(&StyleGrammarActions::startColor, ref(st), true)] >
            -WS > LeftParen > ColorComponents > RightParen;
        RgbColor =
            qi::no_case[lit("rgb")][phx::bind(&StyleGrammarActions::startColor, ref(st), false)] >
            -WS > LeftParen > ColorComponents > RightParen;
        // The hex digits after '#' are read as one unsigned number, as in #FF102331.
        HexColor = lit('#') > qi::hex[phx::bind(&StyleGrammarActions::makeHexColor, ref(st), _1)];
        // rgba must be tried before rgb because rgb is its prefix; once rgb matched, the expected
        // '(' would fail on the 'a'.
        Color = RgbaColor[phx::bind(&StyleGrammarActions::endColor, ref(st))] |
                RgbColor[phx::bind(&StyleGrammarActions::endColor, ref(st))] | HexColor;
        ColorProperty = Color;
        // A $name value is passed to makeConstant.
        ConstantProperty =
            ConstIdentifier[phx::bind(&StyleGrammarActions::makeConstant, ref(st), _1)];
        StringProperty = Identifier[phx::bind(&StyleGrammarActions::makeWord, ref(st), _1)];
        // Alternatives are tried in order, and a plain identifier comes last, so numbers,
        // keywords, colors and constants are recognised first.
        Property = NumericProperty | BoolProperty | URLProperty | ColorProperty | ConstantProperty |
                   StringProperty;

        // Statements.
        Declaration =
            Identifier[phx::bind(&StyleGrammarActions::setDeclarationName, ref(st), _1)] > -WS >
            lit(':') > -WS >
            (Property[phx::bind(&StyleGrammarActions::setDeclarationValue, ref(st))] >> -WS);
        // Declarations are separated by ';' and endDeclaration follows each one. Style allows one
        // trailing ';' and an empty body.
        Properties =
            Declaration[phx::bind(&StyleGrammarActions::endDeclaration, ref(st))] % Semicolon;
        Style = Selectors > -WS > lit('{') > -WS > -Properties > -lit(';') > -WS > lit('}');
        // Whitespace is required between the constant's name and its value, as in "@define $gap
        // 4px;".
        ConstantBody =
            ConstIdentifier[phx::bind(&StyleGrammarActions::setConstantName, ref(st), _1)] > WS >
            Property;
        Constant = lit("@define") > WS >
                   ConstantBody[phx::bind(&StyleGrammarActions::defineConstant, ref(st))];
        // Takes a quoted name, as in @import "name";
        Import = lit("@import") > WS >
                 QuotedString[phx::bind(&StyleGrammarActions::import, ref(st), _1)];
        // Both @define and @import statements must end with ';'.
        ATDeclaration = (Constant | Import) > -WS > lit(';');
        Statement = Style[phx::bind(&StyleGrammarActions::endStyle, ref(st))] | ATDeclaration;
        // Statements and whitespace may be mixed freely. Anything else before the end raises an
        // expectation failure, which Stylesheet's handler catches.
        Stylesheet = *(Statement | WS) > eoi;

        // Error recovery: the innermost of these rules catches a syntax error.
        using qi::_2;
        using qi::_3;
        using qi::_4;
        // Handlers run only on expectation failures from '>', not on plain mismatches. With
        // accept, the failed rule counts as matched and parsing goes on after it. With retry, the
        // rule is parsed again from first as recover left it. Style's handler is the only one
        // passing dropStyle as true, and Declaration's is the only one passing after as false.
        qi::on_error<qi::accept>(AttributeSelector, recover(_1, _2, _3, _4, ']', true, false));
        qi::on_error<qi::accept>(Selector, recover(_1, _2, _3, _4, '\n', true, false));
        qi::on_error<qi::accept>(Declaration, recover(_1, _2, _3, _4, '}', false, false));
        qi::on_error<qi::retry>(Style, recover(_1, _2, _3, _4, '}', true, true));
        qi::on_error<qi::retry>(Stylesheet, recover(_1, _2, _3, _4, '\n', true, false));

        // These names become the tags that describe() receives for an expected element.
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

// Defined here, where tImpl is complete, because unique_ptr must see the full type to destroy it.
StyleGrammar::~StyleGrammar() = default;

// No skipper is used, because the rules handle whitespace themselves. Success needs both a true
// result and all input consumed.
bool StyleGrammar::parse(const char* begin, const char* end) {
    const char* position = begin;
    bool ok = qi::parse(position, end, *impl_);
    return ok && position == end;
}

// The line counter kept in the actions' state.
int StyleGrammar::line() const {
    return impl_->s.line;
}

} // namespace VWL
