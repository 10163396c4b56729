#pragma once

#include "vwl/src/widgets/PanelDrawer.h"
#include "vwl/src/widgets/WidgetTemplate.h"

#include <functional>

namespace VWL {

// The toolkit's layout container: stacks its children along one axis in one of
// four directions and stretches them across the other.
class Bar : public WidgetTemplate<Bar> {
public:
    static constexpr const char* kTypeName = "Bar";
    enum eDirection {
        LeftToRight = 1,
        TopToBottom = 16,
        BottomToTop = 256,
        RightToLeft = 4096,
    };
    using BreadthComputer = std::function<void(Bar&)>;

    Bar();

    // Sets the direction, installs the panel drawer and sets the style class
    // (none given: the class stays).
    void setLayout(int direction, const char* styleClass = nullptr);
    int direction() const { return direction_; }
    bool horizontal() const { return direction_ == LeftToRight || direction_ == RightToLeft; }
    int spacing() const { return spacing_; }

    // The breadth follows the children, before and after they are laid out.
    void setAutoBreadth();
    void setBreadthComputer(BreadthComputer computer);
    void setFlexibleIndex(int index);
    int flexibleIndex() const { return flexibleIndex_; }
    void setAutomaticLength(bool on);
    bool automaticLength() const { return automaticLength_; }

    void layout() override;
    void applyStyle() override;
    void setWidth(int width) override;
    void setHeight(int height) override;
    std::optional<bool> isHorizontal() const override { return horizontal(); }
    void rebuildPainter() override { drawer_.rebuild(*this); }
    PanelDrawer& drawer() { return drawer_; }

private:
    void giveRemainingLength();
    void checkContradictions();

    int direction_ = TopToBottom;
    int spacing_ = 0;
    int flexibleIndex_ = -1;
    BreadthComputer breadthComputer_;
    bool automaticLength_ = false;
    PanelDrawer drawer_;
};

} // namespace VWL
