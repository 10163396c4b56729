#pragma once

#include "vwl/src/widgets/Widget.h"

namespace VWL {

// The common part of each concrete widget class T: its type name (T::kTypeName)
// and the paint and post-layout functions.
template <class T> class WidgetTemplate : public Widget {
public:
    Name getTypeName() const override {
        static const Name name(T::kTypeName);
        return name;
    }
    void paint(PaintContext& context) override {
        if (paintFunction())
            paintFunction()(*this, context);
    }
    void onLayoutFinished() override {
        if (postLayoutFunction())
            postLayoutFunction()(*this);
    }
};

} // namespace VWL
