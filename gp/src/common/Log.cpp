/*
 * Decides per channel whether a log line is written and sends it to a replaceable sink, or by
 * default to writeDebugLine. The filter and the sink are separate process-wide objects:
 * enableLogChannels fills the filter, raises its mode from 0 to 1 and installs a standard-error
 * sink. log checks the filter first, then strips the "+" or "-" prefix and only then fetches the
 * sink.
 */
#include "gp/src/common/Log.h"

#include "gp/src/common/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace GP {
namespace {

struct tSinkHolder {
    std::mutex mutex;
    LogSink sink;
};

tSinkHolder& sinkHolder() {
    static tSinkHolder instance;
    return instance;
}

// A null channel is treated as empty, and only one leading "+" or "-" is removed.
std::string_view withoutPrefix(const char* channel) {
    std::string_view name = channel ? channel : "";
    if (!name.empty() && (name.front() == '+' || name.front() == '-'))
        name.remove_prefix(1);
    return name;
}

} // namespace

bool LogFilter::isEnabled(std::string_view name) const {
    // The name itself, or any prefix of it that ends just before a ".".
    for (std::string_view candidate = name;;) {
        if (enabled_.find(candidate) != enabled_.end())
            return true;
        // For "VHL.USBDevice.Pipe" it tries "VHL.USBDevice.Pipe", then "VHL.USBDevice", then
        // "VHL", and gives false once the candidate has no dot left.
        const std::size_t dot = candidate.rfind('.');
        if (dot == std::string_view::npos)
            return false;
        candidate = candidate.substr(0, dot);
    }
}

bool LogFilter::passes(const char* channel) const {
    // Null, empty and "+" channels pass in every mode.
    if (channel == nullptr || channel[0] == '\0' || channel[0] == '+')
        return true;
    const bool minus = channel[0] == '-';
    const std::string_view name = minus ? channel + 1 : channel;
    switch (mode_) {
    case 1:
        return isEnabled(name);
    case 2:
        return !minus || isEnabled(name);
    // Any mode other than 1 or 2 behaves as mode 0.
    default:
        return false;
    }
}

LogFilter& logFilter() {
    static LogFilter instance;
    return instance;
}

void log(const char* channel, const String& message) {
    if (!logFilter().passes(channel))
        return;
    const std::string_view name = withoutPrefix(channel);
    LogSink sink;
    {
        std::lock_guard<std::mutex> lock(sinkHolder().mutex);
        // The sink is copied under the lock and called outside it, so a sink may replace itself
        // and a slow sink does not hold up other threads fetching it.
        sink = sinkHolder().sink;
    }
    if (sink) {
        sink(name, message);
        return;
    }
    std::string line(name);
    line += ": ";
    line += toUtf8(message);
    writeDebugLine(line);
}

void enableLogChannels(std::string_view list) {
    bool any = false;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        // Only spaces are trimmed; an entry that is empty after trimming, as in "A,,B", is
        // skipped.
        std::string_view name = list.substr(0, comma);
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        if (!name.empty()) {
            logFilter().enable(std::string(name));
            any = true;
        }
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    if (!any)
        return;
    // Mode 2 is kept as it is; only mode 0 is raised to 1.
    if (logFilter().mode() == 0)
        logFilter().setMode(1);
    // This replaces any sink set earlier, including one from setLogSink.
    setLogSink([](std::string_view channel, const String& message) {
        std::string line(channel);
        line += ": ";
        line += toUtf8(message);
        line += '\n';
        // One write, so lines from two threads never interleave.
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    });
}

bool enableLogChannelsFromEnvironment() {
    const char* value = std::getenv("TARN_LOG");
    if (!value)
        return false;
    // An empty variable still gives true, though enableLogChannels then changes nothing.
    enableLogChannels(value);
    return true;
}

void setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sinkHolder().mutex);
    sinkHolder().sink = std::move(sink);
}

} // namespace GP
