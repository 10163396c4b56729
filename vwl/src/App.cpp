/*
 * App ties the UI message loop's application to a ManagerContainer it owns. Between start and
 * finish it installs an alert provider built from those resources.
 */
#include "vwl/src/App.h"

#include "gp/src/common/Alert.h"
#include "uia/src/MessageLoop.h"
#include "vwl/src/AlertDialog.h"
#include "vwl/src/ManagerContainer.h"

namespace VWL {

App::App()
    : UIA::Application(*UIA::MessageLoop::ui()), resources_(std::make_unique<ManagerContainer>()) {}

App::~App() = default;

// This returns null when the running application is not a VWL::App.
App* App::current() {
    return dynamic_cast<App*>(UIA::Application::current());
}

bool App::start() {
    if (!UIA::Application::start())
        return false;
    GP::setAlertProvider(AlertDialog::provider(*resources_));
    return true;
}

void App::finish() {
    // The provider is removed before the base finish runs.
    GP::setAlertProvider(nullptr);
    UIA::Application::finish();
}

} // namespace VWL
