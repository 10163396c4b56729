#include "gp/src/common/Log.h"

#include "gp/src/common/DebugOutput.h"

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
        const std::size_t dot = candidate.rfind('.');
        if (dot == std::string_view::npos)
            return false;
        candidate = candidate.substr(0, dot);
    }
}

bool LogFilter::passes(const char* channel) const {
    if (channel == nullptr || channel[0] == '\0' || channel[0] == '+')
        return true;
    const bool minus = channel[0] == '-';
    const std::string_view name = minus ? channel + 1 : channel;
    switch (mode_) {
    case 1:
        return isEnabled(name);
    case 2:
        return !minus || isEnabled(name);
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

void setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sinkHolder().mutex);
    sinkHolder().sink = std::move(sink);
}

} // namespace GP
