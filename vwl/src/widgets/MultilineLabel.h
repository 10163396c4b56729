#pragma once

#include "vwl/src/widgets/MultilineText.h"

namespace VWL {

// Wrapped text that paints its lines itself; its height can follow the text.
class MultilineLabel : public DETAIL::MultilineText {
public:
    static constexpr const char* kTypeName = "MultilineLabel";

    Name getTypeName() const override;
    void paint(PaintContext& context) override;
    void rewrap() override;

    void setHeightFollowsText(bool on);
    bool heightFollowsText() const { return heightFollowsText_; }

private:
    bool heightFollowsText_ = false;
};

} // namespace VWL
