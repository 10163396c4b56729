#pragma once

#include "vwl/src/widgets/Pane.h"
#include "vwl/src/widgets/Widget.h"
#include "vwl/testing/StyleFixture.h"

#include <memory>

namespace VWL::TestSupport {

// A pane without a window: the update pass, timers and pointer routing of the
// toolkit, driven directly.
struct PaneFixture {
    Pane pane;

    explicit PaneFixture(UIA::tSize client = {400, 300}) { pane.setClientSize(client); }

    void setStyles(const std::string& text, IStyleResources* resources = nullptr) {
        pane.setStyleSet(compileStyles(text, resources));
    }
    template <class T> std::shared_ptr<T> setRoot(std::shared_ptr<T> root) {
        pane.setRootWidget(root);
        return root;
    }
    // Runs update passes until nothing is requested.
    bool update() { return pane.runUpdatePass(); }
};

} // namespace VWL::TestSupport
