/*
 * Declares the callback types the wizard calls, and UpdaterDescription, which holds the product's
 * texts and those callbacks. Start-up fills the two nested records, from tarnUpdaterTexts() and
 * TARNUpdaterUpgradeLogic::callbacks(), and passes them to the constructor. After that everything
 * is read through getters that return copies. The callbacks are bound to the logic object, so
 * calling one runs that object's method on the caller's thread.
 */
#pragma once

#include "gp/src/common/String.h"
#include "updater/UpdateStatus.h"
#include "vhl2/src/USBDeviceInfo.h"

#include <boost/function.hpp>

namespace UIA {
// Forward declarations are enough, because only a pointer to the window type appears here.
class StandaloneWindow;
}
namespace VWL {
template <class NativeWindow> class Window;
}

using ScanForDeviceCallback = boost::function<bool()>;
using EnterUpdateModeCallback = boost::function<bool()>;
using FindDeviceInUpdateModeCallback = boost::function<bool()>;
using StartUpdateCallback = boost::function<bool(UpdateStatus& status)>;
using GetDeviceInfoCallback = boost::function<void(VHL2::USBDeviceInfo& info, GP::String& installed,
                                                   GP::String& newest, bool& updateAvailable)>;
using IsUpdateRunningCallback = boost::function<bool()>;
using OnWindowCreatedCallback = boost::function<void(VWL::Window<UIA::StandaloneWindow>*)>;
using StopUpdateCallback = boost::function<void()>;

// The product's texts and the logic's callbacks, as the application and the
// wizard see them. Built once at start-up; getters hand out copies.
class UpdaterDescription {
public:
    // Plain values the constructor copies, except applicationName: it is a pointer, so the storage
    // it points to must last as long as the description.
    struct tTexts {
        GP::String deviceName;
        GP::String productTag;
        GP::String productTag2;
        GP::String shortName;
        GP::String caption;
        GP::String rightsLine;
        GP::String version; // replaced by the program file's own version when it has one
        GP::String contributors1, contributors2, contributors3, contributors4, contributors5;
        GP::String instanceName;
        // Null by default; the constructor copies it into the const applicationName, so it must be
        // set before construction.
        const char16_t* applicationName = nullptr;
    };

    // Calling an empty boost::function throws boost::bad_function_call, so every slot the wizard
    // calls must be bound.
    struct tCallbacks {
        ScanForDeviceCallback scanForDevice;
        EnterUpdateModeCallback enterUpdateMode;
        FindDeviceInUpdateModeCallback findDeviceInUpdateMode;
        // The caller's UpdateStatus is passed by reference; the logic sets it, and the worker
        // shares its value.
        StartUpdateCallback startUpdate;
        // Output parameters: the logic fills info, installed, newest and updateAvailable in place.
        GetDeviceInfoCallback getDeviceInfo;
        IsUpdateRunningCallback isUpdateRunning;
        OnWindowCreatedCallback onWindowCreated;
        StopUpdateCallback stopUpdate;
    };

    UpdaterDescription(const tTexts& texts, const tCallbacks& callbacks);

    GP::String deviceName() const { return deviceName_; }
    GP::String productTag() const { return productTag_; }
    GP::String productTag2() const { return productTag2_; }
    GP::String shortName() const { return shortName_; }
    GP::String caption() const { return caption_; }
    GP::String rightsLine() const { return rightsLine_; }
    GP::String version() const { return version_; }
    GP::String contributors1() const { return contributors1_; }
    GP::String contributors2() const { return contributors2_; }
    GP::String contributors3() const { return contributors3_; }
    GP::String contributors4() const { return contributors4_; }
    GP::String contributors5() const { return contributors5_; }
    // tTexts has no title field; the constructor copies shortName into this one.
    GP::String windowTitle() const { return windowTitle_; }
    GP::String instanceName() const { return instanceName_; }

    ScanForDeviceCallback scanForDevice() const { return scanForDevice_; }
    EnterUpdateModeCallback enterUpdateMode() const { return enterUpdateMode_; }
    FindDeviceInUpdateModeCallback findDeviceInUpdateMode() const {
        return findDeviceInUpdateMode_;
    }
    StartUpdateCallback startUpdate() const { return startUpdate_; }
    GetDeviceInfoCallback getDeviceInfo() const { return getDeviceInfo_; }
    IsUpdateRunningCallback isUpdateRunning() const { return isUpdateRunning_; }
    StopUpdateCallback stopUpdate() const { return stopUpdate_; }

    // Read directly by the application framework.
    const char16_t* const applicationName;

private:
    GP::String deviceName_;
    GP::String productTag_;
    GP::String productTag2_;
    GP::String shortName_;
    GP::String caption_;
    GP::String rightsLine_;
    GP::String version_;
    GP::String contributors1_, contributors2_, contributors3_, contributors4_, contributors5_;
    GP::String windowTitle_;
    GP::String instanceName_;

    ScanForDeviceCallback scanForDevice_;
    EnterUpdateModeCallback enterUpdateMode_;
    FindDeviceInUpdateModeCallback findDeviceInUpdateMode_;
    StartUpdateCallback startUpdate_;
    GetDeviceInfoCallback getDeviceInfo_;
    IsUpdateRunningCallback isUpdateRunning_;
    OnWindowCreatedCallback onWindowCreated_; // a slot nobody calls
    StopUpdateCallback stopUpdate_;
};
