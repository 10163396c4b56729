#pragma once

#include "gp/src/common/String.h"
#include "vwl/src/widgets/Button.h"

#include <array>
#include <memory>

namespace VWL {
class Bar;
class Label;
} // namespace VWL

// The About information: a button laid over the whole wizard, hidden until
// asked for, with a centred panel of title, version, rights and contributors.
// A click anywhere on it hides it again.
class AboutOverlay : public VWL::Button {
public:
    static constexpr int kPanelWidth = 450;
    static constexpr int kPanelHeight = 274;
    static constexpr std::size_t kLongTitle = 36;

    struct tTexts {
        GP::String title;
        GP::String applicationName;
        GP::String rightsLine;
        GP::String version;
        std::array<GP::String, 5> contributors;
    };

    AboutOverlay() = default;
    // Builds the content; to be called once the overlay has its place in the tree.
    void build(const tTexts& texts);

    // Places it over a widget of this position and size, with the panel centred, and shows it.
    void showOver(int x, int y, int width, int height);
    void hide();
    // The panel is arranged again in each layout, once its own style (its
    // outer margins) has been read, and not only when the overlay is shown.
    void layout() override;

    const std::shared_ptr<VWL::Label>& titleLabel() const { return title_; }
    const std::shared_ptr<VWL::Label>& versionLabel() const { return version_; }
    const std::shared_ptr<VWL::Label>& firmwareRevisionLabel() const { return firmwareRevision_; }
    const std::shared_ptr<VWL::Bar>& panel() const { return panel_; }

private:
    std::shared_ptr<VWL::Bar> panel_;
    std::shared_ptr<VWL::Label> title_;
    std::shared_ptr<VWL::Label> version_;
    std::shared_ptr<VWL::Label> copyright_;
    std::shared_ptr<VWL::Label> firmwareRevision_;
    std::shared_ptr<VWL::Bar> contributors_;
};
