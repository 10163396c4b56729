#pragma once

#include "uia/src/StandaloneWindow.h"
#include "vwl/src/widgets/Window.h"

#include <memory>

class UpdateWizardMainWidget;

// The updater's main window: the wizard's pane, with the keys a user expects
// of a small dialog (the wizard's own, F1 for About, Ctrl+K and Ctrl+H for the
// maker's pages) taken before the widgets see them.
class UpdaterMainWindow : public VWL::Window<UIA::StandaloneWindow> {
public:
    explicit UpdaterMainWindow(std::shared_ptr<UpdateWizardMainWidget> wizard);
    bool handleEvent(int eventCode, void* data) override;

private:
    bool handleKey(int key, unsigned modifiers, const GP::String& text);

    std::shared_ptr<UpdateWizardMainWidget> wizard_;
};
