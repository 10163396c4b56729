#pragma once

#include "gp/src/common/String.h"
#include "uia/src/StandaloneWindow.h"
#include "vwl/src/widgets/Window.h"

#include <functional>
#include <memory>

namespace VWL {
class StyleSet;
}
class UpdateWizardMainWidget;

// The updater's main window: the wizard's pane, with the keys a user expects
// of a small dialog (the wizard's own, F1 for About, Ctrl+K and Ctrl+H for the
// maker's pages) taken before the widgets see them.
class UpdaterMainWindow : public VWL::Window<UIA::StandaloneWindow> {
public:
    // The stylesheet gives the wizard 628 x 336; the window is one pixel smaller
    // each way. In units: the window scales them to the screen's density.
    static constexpr UIA::tSize kClientSize{627, 335};

    // The one way to make the window, for the program, its pictures and the
    // tests alike: its size, style, title and the wizard as its root, created
    // but not shown, at `scale` (0: the display's). Null when the display
    // refuses the window.
    static std::unique_ptr<UpdaterMainWindow> open(std::shared_ptr<UpdateWizardMainWidget> wizard,
                                                   std::shared_ptr<const VWL::StyleSet> styles,
                                                   const GP::String& title, double scale = 0);
    // The same window still empty, for a program that shows it before its
    // content is made; setContent then gives it the wizard.
    static std::unique_ptr<UpdaterMainWindow> openEmpty(const GP::String& title, double scale = 0);
    void setContent(std::shared_ptr<UpdateWizardMainWidget> wizard,
                    std::shared_ptr<const VWL::StyleSet> styles);

    bool handleEvent(int eventCode, void* data) override;

    // Runs `action` once, when the window's first frame is on the screen.
    void whenFirstShown(std::function<void()> action) { firstShown_ = std::move(action); }

private:
    bool handleKey(int key, unsigned modifiers, const GP::String& text);

    std::shared_ptr<UpdateWizardMainWidget> wizard_;
    std::function<void()> firstShown_;
};
