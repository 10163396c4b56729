#pragma once

#include "uia/src/ForeignLoop.h"

#include <memory>

namespace UIA {

// GLib's default main context as a foreign loop of the UI thread, for
// libraries that need one (the accessibility bridge). Owned by the caller,
// which hands it to the loop's waiter; nullptr when the context belongs to
// another thread already.
std::unique_ptr<ForeignLoop> createGLibMainContextLoop();

} // namespace UIA
