#pragma once

#include "vwl/src/style/StyleParser2.h"
#include "vwl/src/style/StyleResources.h"
#include "vwl/src/style/StyleSet.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace VWL::TestSupport {

// A style set compiled from stylesheet text; pictures and fonts come from
// `resources` when given. A stylesheet with errors is a fault of the test.
inline std::shared_ptr<StyleSet> compileStyles(const std::string& text,
                                               IStyleResources* resources = nullptr) {
    StyleParser2 parser;
    if (!parser.processString(text) || !parser.errors().empty())
        throw std::runtime_error("stylesheet of the test does not parse: " + text);
    auto set = std::make_shared<StyleSet>();
    set->setRules(parser.takeStyles(), resources);
    return set;
}

} // namespace VWL::TestSupport
