/*
 * Tests LogFilter's modes and channel matching, the log sink and enableLogChannels. A channel
 * prefixed "+" is always written, and one prefixed "-" needs an enabled entry even in mode 2;
 * enabling a name also covers names below it after a dot. The last tests replace the process-wide
 * filter and put the saved one back.
 */
#include "gp/src/common/Log.h"

#include <gtest/gtest.h>

namespace {

struct tFilterCase {
    int mode;
    const char* channel;
    bool written;
};

TEST(LogFilterTest, ModesPrefixesAndHierarchy) {
    GP::LogFilter filter;
    // Entries cover themselves and any name below them, so UIA.Timer.Tick passes while UIA and
    // UIA.TimerX do not.
    filter.enable("VHL");
    filter.enable("UIA.Timer");

    const tFilterCase cases[] = {
        // Unnamed and "+" channels are always written.
        {0, nullptr, true},
        {0, "", true},
        {0, "+VWL", true},
        {1, "+Anything.Else", true},
        // Mode 0 writes nothing else.
        {0, "VHL.USBDevice", false},
        {0, "-VHL.USBDevice", false},
        // Mode 1 writes enabled channels, with or without "-".
        {1, "VHL", true},
        {1, "VHL.USBDevice", true},
        {1, "-VHL.USBDevice", true},
        {1, "VHLX", false},
        {1, "VWL", false},
        {1, "UIA.Timer.Tick", true},
        {1, "UIA", false},
        // Mode 2 writes every channel without "-", and enabled "-" channels.
        {2, "VWL", true},
        {2, "-VWL", false},
        {2, "-VHL.USBDevice", true},
        {2, "-UIA.TimerX", false},
        // Any other mode is mode 0.
        {7, "VHL", false},
    };
    for (const tFilterCase& c : cases) {
        filter.setMode(c.mode);
        EXPECT_EQ(filter.passes(c.channel), c.written)
            << "mode " << c.mode << " channel " << (c.channel ? c.channel : "(none)");
    }
}

TEST(LogFilterTest, AnEntryEnablesOnlyAtADot) {
    GP::LogFilter filter;
    filter.setMode(1);
    filter.enable("VHL.USB");
    // "VHL.USB" covers "VHL.USB.Pipe" because a dot follows the entry, but not "VHL.USBDevice",
    // and an entry never covers its parent.
    EXPECT_FALSE(filter.passes("VHL.USBDevice"));
    EXPECT_TRUE(filter.passes("VHL.USB.Pipe"));
    EXPECT_FALSE(filter.passes("VHL"));
}

TEST(LogFilterTest, SinkReceivesChannelWithoutPrefix) {
    std::vector<std::pair<std::string, GP::String>> lines;
    // The sink gets the channel with its leading "+" removed; "-Hidden" is dropped in mode 2
    // because it is not enabled.
    GP::setLogSink([&](std::string_view channel, const GP::String& message) {
        lines.emplace_back(std::string(channel), message);
    });
    GP::logFilter().setMode(2);
    GP::log("-Hidden", u"not written");
    GP::log("+VHL.USBDevice", u"written");
    GP::log("Plain", u"also written");
    GP::setLogSink(nullptr);
    GP::logFilter().setMode(0);

    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].first, "VHL.USBDevice");
    EXPECT_EQ(lines[0].second, u"written");
    EXPECT_EQ(lines[1].first, "Plain");
}

} // namespace

namespace {

TEST(LogChannelsTest, AListSwitchesChannelsOnAndWritesToStandardError) {
    GP::LogFilter saved = GP::logFilter();
    GP::logFilter() = GP::LogFilter();
    testing::internal::CaptureStderr();
    // Spaces around names are trimmed and empty entries skipped; listed channels are written as
    // "channel: message" to standard error, and a child such as VHL.USBDevice follows VHL.
    GP::enableLogChannels(" VWL.Tree ,, VHL");
    GP::log("VWL.Tree", u"one");
    GP::log("VHL.USBDevice", u"two");
    GP::log("UIA", u"not on");
    const std::string written = testing::internal::GetCapturedStderr();
    GP::setLogSink({});
    GP::logFilter() = saved;
    EXPECT_EQ(written, "VWL.Tree: one\nVHL.USBDevice: two\n");
}

TEST(LogChannelsTest, AnEmptyListChangesNothing) {
    GP::LogFilter saved = GP::logFilter();
    GP::logFilter() = GP::LogFilter();
    GP::enableLogChannels(" , ");
    // An all-blank list enables nothing and leaves the filter in mode 0.
    EXPECT_EQ(GP::logFilter().mode(), 0);
    GP::logFilter() = saved;
}

} // namespace
