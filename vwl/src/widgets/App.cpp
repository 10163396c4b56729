/*
 * Ties the platform application to the UI message loop, which must already exist, and owns the
 * widgets' resource manager.
 */
#include "vwl/src/widgets/App.h"

#include "uia/src/MessageLoop.h"
#include "vwl/src/style/ManagerContainer.h"

namespace VWL {

App::App()
    : UIA::Application(*UIA::MessageLoop::ui()), resources_(std::make_unique<ManagerContainer>()) {}

App::~App() = default;

App* App::current() {
    return dynamic_cast<App*>(UIA::Application::current());
}

} // namespace VWL
