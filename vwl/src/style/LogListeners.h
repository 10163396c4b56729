#pragma once

#include "gp/src/common/String.h"

#include <functional>

namespace VWL {

// The toolkit's warnings (stylesheet errors, layout contradictions, missing
// resources) go to every registered listener as wide text.
using LogListener = std::function<void(const GP::String& message)>;

int addLogListener(LogListener listener);
void removeLogListener(int id);
void notifyLogListeners(const GP::String& message);

// Registers a listener for its own lifetime; tools and tests use it.
class ScopedLogListener {
public:
    explicit ScopedLogListener(LogListener listener) : id_(addLogListener(std::move(listener))) {}
    ~ScopedLogListener() { removeLogListener(id_); }
    ScopedLogListener(const ScopedLogListener&) = delete;
    ScopedLogListener& operator=(const ScopedLogListener&) = delete;

private:
    int id_;
};

} // namespace VWL
