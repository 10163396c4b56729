#pragma once

#include "gp/src/common/String.h"

#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace GP {

// Which channels are written. Names are dotted ("VHL.USBDevice"); enabling a
// name enables everything below it. A "+" prefix always writes; "-" marks a
// channel that mode 2 writes only when enabled.
//   mode 0: only unnamed and "+" channels
//   mode 1: also enabled channels, with or without "-"
//   mode 2: also every channel without "-", and enabled "-" channels
class LogFilter {
public:
    void setMode(int mode) { mode_ = mode; }
    int mode() const { return mode_; }
    void enable(std::string channel) { enabled_.insert(std::move(channel)); }
    void disable(const std::string& channel) { enabled_.erase(channel); }
    void clear() { enabled_.clear(); }

    bool passes(const char* channel) const;

private:
    bool isEnabled(std::string_view name) const;

    int mode_ = 0;
    std::set<std::string, std::less<>> enabled_;
};

// The process-wide filter. Configure it before other threads start: it is read without a lock.
LogFilter& logFilter();

// Writes "channel: message" when the filter passes the channel.
void log(const char* channel, const String& message);

// Switches on the channels named in a comma-separated list ("VWL.Tree,VHL")
// and sends every log line to standard error, whatever it is connected to, so
// that a test or a user can capture them. An empty list changes nothing.
void enableLogChannels(std::string_view commaSeparated);
// The same for the environment variable TARN_LOG; false when it is not set.
bool enableLogChannelsFromEnvironment();

using LogSink = std::function<void(std::string_view channel, const String& message)>;
// Replaces the default sink (standard error on a terminal, otherwise the system
// log) for tests and tools; an empty sink restores the default.
void setLogSink(LogSink sink);

} // namespace GP
