#pragma once

#include "uia/src/AppModule.h"

#include <functional>
#include <memory>

class TARNUpdaterUpgradeLogic;
class UpdaterDescription;
class TickWork;

// The updater's module: starts the libraries, the logic and the application,
// and takes them down again in reverse.
class TARNUpdaterAppModule : public UIA::AppModule {
public:
    TARNUpdaterAppModule();
    ~TARNUpdaterAppModule() override;

    bool startUp() override;
    void shutDown() override;

    // Work for the window ticks while the application runs (a simulated bus
    // that brings a detached keyboard back). It returns whether it needs more
    // ticks; a device change asks for them again. Set before startUp.
    void setTickWork(std::function<bool()> work);
    // The keyboards are simulated ones (their locks are the simulation's own).
    void setKeyboardsSimulated(bool simulated) { simulated_ = simulated; }

    TARNUpdaterUpgradeLogic* logic() const { return logic_; }
    UpdaterDescription* description() const { return description_; }

private:
    TARNUpdaterUpgradeLogic* logic_ = nullptr;
    UpdaterDescription* description_ = nullptr;
    std::function<bool()> tickWork_;
    bool simulated_ = false;
    std::unique_ptr<TickWork> ticker_;
};
