#pragma once

#include "uia/src/Application.h"

#include <memory>

namespace VWL {

class ManagerContainer;

// The application as the widget library sees it: the platform's application
// with the resource manager that every widget of the program styles itself from.
class App : public UIA::Application {
public:
    App();
    ~App() override;

    // The program's application, while one exists.
    static App* current();

    ManagerContainer& managerContainer() { return *resources_; }

private:
    std::unique_ptr<ManagerContainer> resources_;
};

} // namespace VWL
