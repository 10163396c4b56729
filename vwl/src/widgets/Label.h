#pragma once

#include "vwl/src/widgets/TextPanel.h"

namespace VWL {

// One line of text.
class Label : public TextPanel<Label> {
public:
    static constexpr const char* kTypeName = "Label";
};

} // namespace VWL
