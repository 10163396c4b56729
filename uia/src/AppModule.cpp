/*
 * Holds a module's one Application and calls its start and finish around its lifetime.
 * setApplication refuses a second application, and releaseApplication, also run by the destructor,
 * finishes and deletes it.
 */
#include "uia/src/AppModule.h"

#include "uia/src/Application.h"
#include "uia/src/WindowBase.h"

namespace UIA {

AppModule::~AppModule() {
    releaseApplication();
}

// Null when the current module is not an AppModule.
AppModule* AppModule::current() {
    return dynamic_cast<AppModule*>(OSModule::current());
}

bool AppModule::setApplication(std::unique_ptr<Application> application) {
    if (!application || application_)
        return false;
    application_ = std::move(application);
    // The module is set before start, so start can already reach it.
    application_->setModule(this);
    if (application_->start())
        return true;
    releaseApplication();
    return false;
}

void AppModule::releaseApplication() {
    if (!application_)
        return;
    application_->finish();
    application_.reset();
}

void AppModule::setMainWindow(WindowBase* window) {
    if (application_)
        application_->setMainWindow(window);
    // The window is shown even when no application is set to record it.
    if (window)
        window->show();
}

} // namespace UIA
