/*
 * Tests the process-wide notification helper, which fans device, interface and volume changes out
 * to registered listeners. Posted changes wait in a queue until deliverPending runs them, unless a
 * dispatcher is set, which then receives each change as a task instead. Recorder logs every
 * callback into one shared list so the order across listeners is visible.
 */
#include "gp/src/common/DeviceNotificationHelper.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace GP {
namespace {

// Logs each call as its name plus the change; onDevice lets a test act in the middle of a device
// callback.
struct Recorder : DeviceNotificationListener {
    Recorder(std::string name_, std::vector<std::string>& calls_) : name(name_), calls(calls_) {}
    void onDeviceChange(bool removed) override {
        calls.push_back(name + (removed ? " device-" : " device+"));
        if (onDevice)
            onDevice();
    }
    void onInterfaceChange(bool removed, const tDeviceInterfaceBroadcast& b) override {
        calls.push_back(name + (removed ? " interface- " : " interface+ ") + toUtf8(b.path));
    }
    void onVolumeChange(bool, char16_t letter) override {
        calls.push_back(name + " volume " + static_cast<char>(letter));
    }
    std::string name;
    std::vector<std::string>& calls;
    std::function<void()> onDevice;
};

class DeviceNotificationHelperTest : public ::testing::Test {
protected:
    // The helper is one shared instance, so each test removes its listeners, clears the dispatcher
    // and drains the queue to leave nothing for the next test.
    void TearDown() override {
        helper.unregisterListener(&a);
        helper.unregisterListener(&b);
        helper.unregisterListener(&c);
        helper.setDispatcher(nullptr);
        helper.deliverPending();
    }
    DeviceNotificationHelper& helper = DeviceNotificationHelper::instance();
    std::vector<std::string> calls;
    Recorder a{"a", calls}, b{"b", calls}, c{"c", calls};
};

TEST_F(DeviceNotificationHelperTest, QueuedUntilDeliveredInRegistrationOrder) {
    helper.registerListener(&a);
    helper.registerListener(&b);
    helper.postInterfaceChange(false, {{}, u"p1"});
    // Bit 0 stands for A and bit 2 for C, so the mask 0x5 yields those two letters, in that order,
    // for each listener.
    helper.postVolumeChange(true, 0x5); // A and C
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(helper.deliverPending(), 2u);
    // An interface change reaches each listener as a device call followed by the interface call,
    // and each change goes to every listener before the next change starts.
    EXPECT_EQ(calls, (std::vector<std::string>{"a device+", "a interface+ p1", "b device+",
                                               "b interface+ p1", "a volume A", "a volume C",
                                               "b volume A", "b volume C"}));
}

TEST_F(DeviceNotificationHelperTest, ListenerLeavingDuringItsCallSkipsNobody) {
    helper.registerListener(&a);
    helper.registerListener(&b);
    helper.registerListener(&c);
    a.onDevice = [&] {
        helper.unregisterListener(&a);
    };
    // Delivered at once rather than queued, so the calls are recorded before this returns.
    helper.deliverInterfaceChange(true, {{}, u"p"});
    // a got no interface call; b, next in line, was not skipped.
    EXPECT_EQ(calls, (std::vector<std::string>{"a device-", "b device-", "b interface- p",
                                               "c device-", "c interface- p"}));
}

TEST_F(DeviceNotificationHelperTest, DispatcherCarriesChangesToTheUiThread) {
    std::vector<DeviceNotificationHelper::Task> posted;
    helper.setDispatcher([&](DeviceNotificationHelper::Task t) { posted.push_back(t); });
    helper.registerListener(&a);
    helper.postDeviceChange(false);
    EXPECT_TRUE(calls.empty());
    // With a dispatcher set nothing waits in the queue; the change is handed over as one task and
    // runs only when that task is called.
    EXPECT_EQ(helper.deliverPending(), 0u);
    ASSERT_EQ(posted.size(), 1u);
    posted[0]();
    EXPECT_EQ(calls, std::vector<std::string>{"a device+"});
}

} // namespace
} // namespace GP
