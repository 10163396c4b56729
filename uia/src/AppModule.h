#pragma once

#include "uia/src/OSModule.h"

#include <memory>
#include <string>
#include <vector>

namespace UIA {

class Application;
class MessageLoop;
class WindowBase;

// A program's module with one application: the entry routine calls startUp,
// runs the message loop while the application lives, and calls shutDown.
class AppModule : public OSModule {
public:
    ~AppModule() override;

    static AppModule* current();

    virtual bool startUp() = 0;
    virtual void shutDown() = 0;

    // Takes the application: refused when one is registered already. Sets its
    // module and calls its start; when that fails, finishes and deletes it.
    bool setApplication(std::unique_ptr<Application> application);
    Application* application() const { return application_.get(); }
    // Calls the application's finishing operation and deletes it.
    void releaseApplication();

    // The program's main window, shown; the application closes it when it quits.
    void setMainWindow(WindowBase* window);

    // The command line, without the program name; set by the entry routine.
    const std::vector<std::string>& arguments() const { return arguments_; }
    void setArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }

private:
    std::unique_ptr<Application> application_;
    std::vector<std::string> arguments_;
};

} // namespace UIA
