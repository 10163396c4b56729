#pragma once

#include "vwl/src/widgets/PanelDrawer.h"
#include "vwl/src/widgets/WidgetTemplate.h"

#include <cstddef>
#include <vector>

namespace VWL::DETAIL {

// Text wrapped into lines as wide as the content rectangle. Breaks come after
// a tab, a blank or a hyphen; a word wider than the line is cut; a line feed
// always ends a line; a surrogate pair is one character.
class MultilineText : public WidgetTemplate<MultilineText> {
public:
    static constexpr const char* kTypeName = "MultilineText";

    MultilineText();

    void setText(const GP::String& text) override;
    const GP::String& text() const { return text_; }
    int lineSpacing() const { return lineSpacing_; }
    // Where each line starts, ending with the end of the text as a terminator.
    const std::vector<std::size_t>& lineStarts() const { return lineStarts_; }
    // The wrapped lines, without their line feeds.
    std::vector<GP::String> lines() const;

    void layout() override;
    void applyStyle() override;
    void rewrap() override;
    void rebuildPainter() override { drawer_.rebuild(*this); }
    PanelDrawer& drawer() { return drawer_; }
    GP::String displayText() const override { return text_; }

protected:
    int contentWidth() const;

private:
    GP::String text_;
    int lineSpacing_ = 0;
    int wrappedWidth_ = -1;
    std::vector<std::size_t> lineStarts_;
    PanelDrawer drawer_;
};

} // namespace VWL::DETAIL
