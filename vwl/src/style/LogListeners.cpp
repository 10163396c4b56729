/*
 * Keeps a process-wide list of log listeners guarded by a mutex. Each listener gets an increasing
 * id that is later used to remove it. Notification calls the listeners outside the lock.
 */
#include "vwl/src/style/LogListeners.h"

#include <mutex>
#include <utility>
#include <vector>

namespace VWL {
namespace {

struct tListeners {
    std::mutex mutex;
    int nextId = 1;
    std::vector<std::pair<int, LogListener>> entries;
};

tListeners& listeners() {
    static tListeners instance;
    return instance;
}

} // namespace

int addLogListener(LogListener listener) {
    tListeners& l = listeners();
    std::lock_guard<std::mutex> lock(l.mutex);
    // Ids start at 1 and are never reused, so a stale id can't remove a later listener.
    int id = l.nextId++;
    l.entries.emplace_back(id, std::move(listener));
    return id;
}

void removeLogListener(int id) {
    tListeners& l = listeners();
    std::lock_guard<std::mutex> lock(l.mutex);
    // An unknown or already removed id changes nothing.
    for (auto it = l.entries.begin(); it != l.entries.end(); ++it)
        if (it->first == id) {
            l.entries.erase(it);
            return;
        }
}

void notifyLogListeners(const GP::String& message) {
    // Copied so that a listener may add or remove listeners while it runs.
    std::vector<std::pair<int, LogListener>> copy;
    {
        tListeners& l = listeners();
        std::lock_guard<std::mutex> lock(l.mutex);
        copy = l.entries;
    }
    // A listener removed during this call still gets the current message, and an empty function is
    // skipped.
    for (auto& entry : copy)
        if (entry.second)
            entry.second(message);
}

} // namespace VWL
